#pragma once
#include <string>

#include "engine/core/Object.h"
#include "ui/ZelPopupBase.h"

class ZelCommButtonView;

// The settings screen: the music, sound and vibration switches, restarting the level,
// skipping it for a rewarded video, the policy pages and the version.
class GameSettingPopup : public ZelPopupBase {
public:
    static constexpr const char* TemplatePath = "GameSettingPopup";
    // The version line under the page links; {0} is the version.
    static constexpr const char* VersionKey = "txt_setting_version";

    // The skip-level button of the rewarded-video offer.
    engine::Weak<ZelCommButtonView> RvSkipBtn;
    // "PolicyBtn" and "ServiceBtn" open their pages, "SettingResetBtn" closes the popup over the
    // restarted level; other names go to the base.
    void ClickChildBtn(const std::string& pName) override;
    // The skip video ended: the level controller skips the level on a reward, and the popup
    // closes; without one it stays.
    void OnRvSkipEvent(bool pReward);
    // Base start, then the skip button's reward callback is attached.
    void ProcessStart() override;
    // Detaches the reward callback, then closes through the base.
    void ClosePopup() override;

protected:
    void OnDestroy() override;

private:
    void DetachSkip();
    bool m_SkipAttached = false;
};
