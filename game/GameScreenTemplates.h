#pragma once

// Registers the templates of the level select ("GameStartPopup" with its items
// "GameStartPopItem"), the settings screen ("GameSettingPopup") and the tutorial
// ("GameFtuePopup").
void RegisterScreenTemplates();
