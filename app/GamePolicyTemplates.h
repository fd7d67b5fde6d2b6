#pragma once

// Registers the consent screens' templates: the start scene's "GamePolicyServicePopup" with
// its general and Xiaomi-channel layouts, and the in-scene popup "GamePolicyPopup".
void RegisterPolicyTemplates();
