#include "game/GameSettingPopup.h"

#include "game/GameSystemServiceBtn.h"

void GameSettingPopup::ClickChildBtn(const std::string& pName) {
    if (pName == "PolicyBtn") {
        GameSystemServiceBtn::OpenPolicyPage();
    } else if (pName == "ServiceBtn") {
        GameSystemServiceBtn::OpenServicePage();
    } else if (pName == "SettingResetBtn") {
        // The level controller restarts the level on the button's broadcast; the player goes
        // back to the board.
        ClosePopup();
    } else {
        ZelPopupBase::ClickChildBtn(pName);
    }
}

void GameSettingPopup::OnRvSkipEvent(bool pReward) {
    if (pReward) ClosePopup();
}
