#pragma once

// Registers the skin unlock screen "GameUnlockPopup" and its tile "GameUnlockPopItem" with the
// resources. Registering again replaces the earlier entries.
void RegisterUnlockTemplates();
