/*
 * Wipes the stored preferences and the matching data files on a click, then switches interface
 * touches off through a shared flag; outside debug mode the button deactivates its own object on
 * its first frame.
 */
#include "ui/ZelResetButton.h"

#include "app/ZelEvents.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "ui/ZelOnGUIDebug.h"

void ZelResetButton::Start() { gameObject()->SetActive(GlobalSettingData::Instance().isDebugMode); }

void ZelResetButton::OnBtnClickEvent() {
    EraseAll(engine::Files::PersistentDataPath());
    // The running game keeps its state in memory; no button may store it again.
    ZelEvents::enableUiTouch = false;
}

void ZelResetButton::EraseAll(const std::string& pFolder) {
    engine::Prefs::DeleteAll();
    engine::Prefs::Save();
    for (const char* pattern : FilePatterns) {
        // The list is complete before the first deletion, so the traced number counts files found,
        // not files deleted.
        const auto files = engine::Files::Find(pFolder, pattern);
        ZelOnGUIDebug::Trace(std::string("File [") + pattern + "] count " + std::to_string(files.size()));
        for (const std::string& file : files) engine::Files::Delete(file);
    }
}
