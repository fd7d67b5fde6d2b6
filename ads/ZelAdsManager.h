#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsItemData.h"
#include "app/ZelBasicService.h"
#include "engine/core/Routine.h"

namespace ZelAds {
class ZelBannerBase;
class ZelPageAdsBase;
class ZelRvAdsBase;
class ZelFullScreenAdsBase;
class ZelFeedAdsBase;
class ZelSplashAdsBase;
}  // namespace ZelAds

// The one entry through which the game asks for advertisements. It knows no ad network: it
// drives the providers found among the child objects of its own object, asks them to load on
// timers whose interval grows after failures, answers readiness per kind, shows ads, waits
// for the outcome of rewarded and full-screen videos and announces it on the hub together
// with the request. Tester builds can grant or refuse a reward without an ad. Main thread only.
class ZelAdsManager : public ZelBasicService {
public:
    // The live manager; set by InitService, cleared when it is destroyed.
    static inline ZelAdsManager* Instance = nullptr;

    std::vector<ZelAds::ZelBannerBase*> curBanners;
    // Read by the auto banner before it asks for a banner.
    bool ShouldShowBanner = true;
    std::vector<ZelAds::ZelPageAdsBase*> curPageAds;
    bool m_IsPageAdsPlaying = false;
    float m_PageAdTime = 0.1f;
    // Only the first rewarded-video provider found is used.
    ZelAds::ZelRvAdsBase* curRvAds = nullptr;
    std::optional<AdsItemData> m_CurRvItem;
    // Rewarded videos are offered; the level controller turns it on.
    bool EnableRv = false;
    float m_RvAdsRequestTime = 0;
    float m_RvAdsRefreshTime = 0;
    // Readiness as last announced.
    bool m_RvAdsRewady = false;
    // Outcome of the current video: 0 none yet, 2 rewarded, 3 not rewarded.
    int m_RvClosedStatus = 0;
    bool EnableFullScreenAd = false;
    std::vector<ZelAds::ZelFullScreenAdsBase*> m_CurFullScreenAds;
    std::optional<AdsItemData> m_CurFuScItem;
    bool m_IsFuScAdsPlaying = false;
    float m_FuScAdsRequestTime = 0;
    float m_FuScAdsRefreshTime = 0;
    bool m_FuScAdsReady = false;
    int m_FuScAdsStatus = 0;
    bool EnableFeedAds = false;
    std::vector<ZelAds::ZelFeedAdsBase*> m_CurFeedAds;
    float m_FeedAdsTime = 0;
    std::vector<ZelAds::ZelSplashAdsBase*> m_CurSplashAds;

    // Becomes Instance, collects the providers of each kind among the children and sets them up.
    void InitService() override;

    void ShowBanner();
    void HideBanner();
    // True when any interstitial provider has one loaded.
    bool IsPageAdsReady() const;
    // Shows the first ready interstitial; nothing when none is ready.
    void ShowPageAds();
    // Whether a rewarded video can be offered (see the tester and empty-package rules).
    bool IsRvReady() const;
    // Plays a rewarded video for pRvItem; the outcome arrives as rewardVideoResultEvent.
    void ShowRewardVideo(const AdsItemData& pRvItem);
    // Asks the provider for a rewarded video now.
    void TryRequestRvAd();
    bool IsFuScAdsReady() const;
    // Plays a full-screen video for pItem; the outcome arrives as fullScreenAdsResultAc.
    void ShowFullScreenAds(const AdsItemData& pItem);
    bool IsFeedAdsReady() const;
    void ShowFeedAds();
    void HideFeedAds();
    void ShowSplashAds();
    void HideSplashAds();
    // A full-screen video or an interstitial is on screen.
    bool IsPlayingAds() const { return m_IsFuScAdsPlaying || m_IsPageAdsPlaying; }
    float bannerHeight() const { return 50; }

    // Provider callbacks.
    void OnRvResultEvent(bool pResult);
    void OnRvClosedEvent();
    void OnFuScResultEvent(bool pResult);
    void OnFuScClosedEvent();
    // Hub handler of pageAdsCloseEvent.
    void OnPageAdsClosedEvent();

    // The localised text of an ad tip's key.
    static std::string TipText(const std::string& pKey);

    void Update() override;
    void OnDestroy() override;

private:
    void PlayRewardVideo(const AdsItemData& pRvItem, bool pGranted);
    void PlayFullScreen(const AdsItemData& pItem, bool pGranted);
    engine::Routine RvResultRoutine();
    engine::Routine FuScResultRoutine();
    bool m_Inited = false;
};
