#pragma once
#include "ads/ZelAdsStatus.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// Keeps a banner on screen: asks the ad manager for one every TimeDuration seconds while none
// is shown or the last one failed, and after the player closes a banner waits 61 seconds
// before asking again.
class GameAutoBanner : public engine::Component {
public:
    // Seconds between banner checks.
    float TimeDuration = 15;
    // Seconds after a closed banner before the next one may be asked for.
    static constexpr float ClosedPause = 61;
    ZelAdsStatus m_BannerStatus = ZelAdsStatus::ShouldShow;

    void OnBannerShow();
    void OnBannerClick();
    void OnBannerFailed();
    void OnBannerClosed();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine BannerLoop();
    bool m_Listening = false;
};
