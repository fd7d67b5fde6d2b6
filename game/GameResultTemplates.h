#pragma once

// Registers the result screen's template ("GameResultPopup") with the resources.
void RegisterResultTemplates();
