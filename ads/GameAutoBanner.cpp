/*
 * Runs a loop that asks for a banner while the status is ShouldShow or LoadFailed, and lets the ad
 * events move that status on. A failed load is therefore tried again at the next pass. A close
 * turns banners off for the whole game, and the delayed method registered in Awake turns them on
 * again.
 */
#include "ads/GameAutoBanner.h"

#include "ads/GameAnalysicTool.h"
#include "ads/ZelAdsManager.h"
#include "app/ZelEvents.h"

namespace {
constexpr const char* kEnableBanner = "EnableBannerAgain";
}

void GameAutoBanner::Awake() {
    RegisterMethod(kEnableBanner, [this] {
        ZelEvents::BannerAdEnable = true;
        m_BannerStatus = ZelAdsStatus::ShouldShow;
    });
}

void GameAutoBanner::Start() { StartRoutine(BannerLoop()); }

engine::Routine GameAutoBanner::BannerLoop() {
    co_await engine::WaitSeconds{0.2f};
    ZelEvents::BannerShowEvent.Add<&GameAutoBanner::OnBannerShow>(this);
    ZelEvents::BannerClickEvent.Add<&GameAutoBanner::OnBannerClick>(this);
    ZelEvents::BannerFailedEvent.Add<&GameAutoBanner::OnBannerFailed>(this);
    ZelEvents::BannerClosedEvent.Add<&GameAutoBanner::OnBannerClosed>(this);
    // Set after the four Adds, so an OnDestroy during the first 0.2 seconds doesn't remove
    // handlers that were never added.
    m_Listening = true;
    for (;;) {
        ZelAdsManager* ads = ZelAdsManager::Instance;
        if (ads && ads->ShouldShowBanner &&
            (m_BannerStatus == ZelAdsStatus::ShouldShow || m_BannerStatus == ZelAdsStatus::LoadFailed)) {
            // Set before the call, because a load that can't start may raise the failed event
            // before ShowBanner returns, and its LoadFailed must not be overwritten.
            m_BannerStatus = ZelAdsStatus::InRequest;
            ads->ShowBanner();
        }
        co_await engine::WaitSeconds{TimeDuration};
    }
}

void GameAutoBanner::OnBannerShow() {
    m_BannerStatus = ZelAdsStatus::Loaded;
    GameAnalysicTool::SendShowBannerEvent();
}

void GameAutoBanner::OnBannerClick() { GameAnalysicTool::SendClickedBannerEvent(); }

void GameAutoBanner::OnBannerFailed() { m_BannerStatus = ZelAdsStatus::LoadFailed; }

void GameAutoBanner::OnBannerClosed() {
    GameAnalysicTool::SendCloseBannerEvent();
    ZelEvents::BannerAdEnable = false;
    CancelInvoke(kEnableBanner);
    // The loop has to come round after the pause, so with the default 15 the next request follows
    // 61 to 76 seconds after the close.
    Invoke(kEnableBanner, ClosedPause);
}

void GameAutoBanner::OnDestroy() {
    CancelInvoke(kEnableBanner);
    if (!m_Listening) return;
    ZelEvents::BannerShowEvent.Remove<&GameAutoBanner::OnBannerShow>(this);
    ZelEvents::BannerClickEvent.Remove<&GameAutoBanner::OnBannerClick>(this);
    ZelEvents::BannerFailedEvent.Remove<&GameAutoBanner::OnBannerFailed>(this);
    ZelEvents::BannerClosedEvent.Remove<&GameAutoBanner::OnBannerClosed>(this);
    m_Listening = false;
}
