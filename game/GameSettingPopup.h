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
    // The skip video ended: with a reward the popup closes; without one it stays. The skip
    // button is a plain button until the rewarded-video button exists; that button's reward
    // callback is attached here when the popup opens and detached when it closes.
    void OnRvSkipEvent(bool pReward);
};
