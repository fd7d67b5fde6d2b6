/*
 * Shows the button only in debug mode. A click checks that both the template and a live popup
 * manager exist before asking for the popup, and logs a warning when either is missing.
 */
#include "ui/ZelDebugBtn.h"

#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "ui/ZelDialogManager.h"

void ZelDebugBtn::ProcessAwake() {
    ZelCommButtonView::ProcessAwake();
    gameObject()->SetActive(GlobalSettingData::Instance().isDebugMode);
}

void ZelDebugBtn::OnBtnClickEvent() {
    // Without the template the popup manager would leave an empty stand-in object behind.
    if (!engine::Resources::HasTemplate(PopupPath)) {
        engine::Log::Warning(std::string("the level select \"") + PopupPath + "\" is not available");
        return;
    }
    if (!ZelDialogManager::Instance) {
        engine::Log::Warning("the level select can't open: the scene has no popup manager");
        return;
    }
    // Placed under the manager's uiParent and tracked, so hasPopup counts it while it lives.
    ZelDialogManager::Instance->CreateNewDialog(PopupPath, false, true);
}
