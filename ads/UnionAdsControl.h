#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "ads/ZelAdsStatus.h"
#include "ads/ZelBannerBase.h"
#include "ads/ZelPageAdsBase.h"
#include "ads/ZelRvAdsBase.h"
#include "app/ZelAction.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaProxy.h"

// The ad manager's provider of banners, interstitials (plain or video) and rewarded videos,
// on the phone's ad-mediation SDK reached through the Java bridge. It reads the application
// and slot ids of this installation's channel from the platform configuration, starts the SDK
// once, keeps one ZelAdsStatus per slot, reports outcomes to the ad manager and the hub, and
// loads again after closes and failures. SDK callbacks arrive on SDK threads and are handed to
// the main thread before they touch anything. Lives on a child of the service object.
class UnionAdsControl : public engine::Component,
                        public ZelAds::ZelBannerBase,
                        public ZelAds::ZelPageAdsBase,
                        public ZelAds::ZelRvAdsBase {
public:
    // Java names of the SDK.
    static constexpr const char* SdkClass = "com.xiaomi.ad.mediation.mimonew.MiMoNewSdk";
    static constexpr const char* SdkConfigClass = "com.xiaomi.ad.mediation.mimonew.MIMOAdSdkConfig";
    static constexpr const char* AdConfigClass = "com.xiaomi.ad.mediation.MMAdConfig";
    static constexpr const char* DisplayManagerClass = "com.mltad.smp.views.NativeAdManager";
    static constexpr const char* BannerLoaderClass = "com.xiaomi.ad.mediation.bannermimo.MMAdBanner";
    static constexpr const char* RvLoaderClass = "com.xiaomi.ad.mediation.rewardvideoad.MMAdRewardVideo";
    static constexpr const char* PageLoaderClass = "com.xiaomi.ad.mediation.interstitialad.MMAdInterstitial";
    static constexpr const char* FuScLoaderClass =
        "com.xiaomi.ad.mediation.fullscreeninterstitial.MMAdFullScreenInterstitial";
    // The phone's ad-context helper: static getActivity() and runOnUiThread(Runnable).
    static constexpr const char* AdContextClass = "com.ballsort.player.AdContext";
    static constexpr const char* RunnableInterface = "java.lang.Runnable";

    // The live adapter; set at creation, cleared when it is destroyed.
    static inline UnionAdsControl* Instance = nullptr;

    std::string AppId, AppKey, AppName;
    std::string BannerSid, RewardVideoSid, InterstitialSid, FuScSid, SplashSid, FeedSid;
    // Interstitials use the video slot FuScSid; true exactly when FuScSid is set.
    bool UseVideoPageAds = true;
    // The SDK has started and the start-up delay has passed.
    bool m_AdsInited = false;
    // Delay between a successful SDK start and the first requests.
    float InitWaitTime = std::numeric_limits<float>::max();

    engine::JavaObject BannerLoader;
    engine::JavaObject mBannerAd;
    ZelAdsStatus m_RvAdsStatus = ZelAdsStatus::ShouldShow;
    engine::JavaObject RvLoader;
    engine::JavaObject RvView;
    std::shared_ptr<engine::JavaProxy> RvListener;
    // Time left before a shown video that never closed is given up.
    float m_RvRefreshTime = 0;
    bool tIsReady = false;
    engine::JavaObject PageAdLoader, PageAdView;
    std::shared_ptr<engine::JavaProxy> PageAdCallBack;
    engine::JavaObject FuScAdLoader, FuScAdView;
    std::shared_ptr<engine::JavaProxy> FuScAdCallBack;
    ZelAdsStatus m_PageAdStatus = ZelAdsStatus::ShouldShow;

    // ZelBannerBase.
    float bannerHeight() override { return 200; }
    void InitBanner() override {}
    // Throws the banner on screen away and loads a fresh one, or raises BannerNotInitEvent.
    void ShowBanner() override;
    void HideBanner() override { DestroyBanner(); }
    void DestroyBanner() override;

    // ZelPageAdsBase.
    void InitPageAds() override { m_PageAdStatus = ZelAdsStatus::ShouldShow; }
    void RequestPageAds() override;
    bool IsPageAdsReady() override;
    void ShowPageAds() override;

    // ZelRvAdsBase.
    void InitRvAds() override { m_RvAdsStatus = ZelAdsStatus::ShouldShow; }
    bool IsRvReady() override;
    void RequestRvAds() override;
    void ShowRvAds() override;
    ZelAction<bool>& RvResultAc() override { return m_RvResultAc; }
    ZelAction<>& RvClosedAc() override { return m_RvClosedAc; }

    // The interstitial of the kind in use is gone: state back to ShouldShow, ad released.
    void ProcessPageAdsClosed();

    // The listeners, one per Java interface of the SDK. Each hands its calls to the main
    // thread, where they run against the adapter if it still exists.
    class Listener;
    class IMediationConfigInitListener;
    class BannerAdListener;
    class AdBannerActionListener;
    class RewardVideoAdListener;
    class RewardVideoAdInteractionListener;
    class InsertAdListener;
    class AdInsertActionListener;
    class FullScreenInterstitialAdListener;
    class FullScreenInterstitialAdInteractionListener;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Reads this channel's entry of the platform configuration into the fields.
    void ReadConfiguration();
    void StartSdk();
    // The current activity from the ad-context helper (null, logged, when there is none).
    static engine::JavaObject Activity();
    // Runs pTask on the phone's UI thread through the ad-context helper.
    static void RunOnUiThread(std::function<void()> pTask);
    // A request configuration with the activity set by pSetter.
    static engine::JavaObject NewAdConfig(const std::string& pSetter, const engine::JavaObject& pActivity);
    // Runs pCall; a bridge failure is logged with pWhat and reported as false.
    static bool Guarded(const std::string& pWhat, const std::function<void()>& pCall);

    void OnRvLoaded(const engine::JavaObject& pAd);
    void OnRvLoadError(const std::string& pError);
    void OnRvClosed(RewardVideoAdInteractionListener& pListener);
    void PageLoadFailed();

    ZelAction<bool> m_RvResultAc{ZelActionInit::Empty};
    ZelAction<> m_RvClosedAc{ZelActionInit::Empty};
    // Load listeners of the requests in flight: an answer of any other listener is stale.
    std::shared_ptr<engine::JavaProxy> m_RvLoadListener;
    std::shared_ptr<engine::JavaProxy> m_BannerLoadListener;
    bool m_SdkStarted = false;
};
