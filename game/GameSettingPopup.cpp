/*
 * Routes the settings screen's button clicks by name and ties the skip video's outcome to the
 * level controller. ProcessStart attaches OnRvSkipEvent to the skip button, and both ClosePopup
 * and OnDestroy detach it, whichever comes first.
 */
#include "game/GameSettingPopup.h"

#include "ads/ZelAdsBtnRv.h"
#include "game/GameManager.h"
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

void GameSettingPopup::ProcessStart() {
    ZelPopupBase::ProcessStart();
    // If the weak reference is empty or holds another button type, the cast gives null and nothing
    // is attached.
    if (auto* skip = dynamic_cast<ZelAdsBtnRv*>(RvSkipBtn.Get())) {
        skip->OnRewardAc.Add<&GameSettingPopup::OnRvSkipEvent>(this);
        m_SkipAttached = true;
    }
}

void GameSettingPopup::DetachSkip() {
    // Closing is usually followed by destruction, so the flag turns the second call into a no-op.
    if (!m_SkipAttached) return;
    m_SkipAttached = false;
    if (auto* skip = dynamic_cast<ZelAdsBtnRv*>(RvSkipBtn.Get())) skip->OnRewardAc.Remove<&GameSettingPopup::OnRvSkipEvent>(this);
}

void GameSettingPopup::ClosePopup() {
    DetachSkip();
    ZelPopupBase::ClosePopup();
}

void GameSettingPopup::OnDestroy() {
    DetachSkip();
    ZelPopupBase::OnDestroy();
}

void GameSettingPopup::OnRvSkipEvent(bool pReward) {
    if (GameManager* game = GameManager::Instance) game->OnSkipRvResultEvent(pReward);
    if (pReward) ClosePopup();
}
