#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/java/JavaObject.h"
#include "engine/java/JavaProxy.h"

// A scripted stand-in of the ad-mediation SDK and the ad-context helper, registered in the
// Java bridge under their Java names while it lives. It answers nothing by itself: it records
// every call and keeps the listeners, and the test plays the SDK's part by calling them.
class FakeMediationSdk {
public:
    // One SDK object: a loader, a loaded ad or a list of ads.
    struct Obj {
        explicit Obj(std::string pKind, int pId = 0) : kind(std::move(pKind)), id(pId) {}
        std::string kind;
        int id = 0;
        std::vector<engine::JavaObject> items;
        std::shared_ptr<engine::JavaProxy> listener;
        bool destroyed = false;
    };

    FakeMediationSdk();
    ~FakeMediationSdk();

    // Forgets what was recorded (a new phone for the next case).
    void Clear();

    // Every call as "Class.method" with the short class name ("MMAdBanner.load").
    std::vector<std::string> calls;
    int Count(const std::string& pCall) const;

    std::shared_ptr<engine::JavaProxy> initListener;
    // Load listeners, one per load call, by kind.
    std::vector<std::shared_ptr<engine::JavaProxy>> bannerLoads, rvLoads, pageLoads, fuScLoads;
    // Listeners given to shown ads (banner show, rewarded-video and video-interstitial
    // setInteractionListener, plain interstitial show), in order.
    std::vector<std::shared_ptr<engine::JavaProxy>> shown;
    // The ads handed out, in order, to see which were destroyed.
    std::vector<std::shared_ptr<Obj>> ads;

    // A loaded ad of pClass ("com.xiaomi...MMRewardVideoAd").
    engine::JavaObject NewAd(const std::string& pClass);
    // A java.util.List holding pItems.
    engine::JavaObject List(std::vector<engine::JavaObject> pItems);

    static constexpr const char* BannerAd = "com.xiaomi.ad.mediation.bannermimo.MMBannerAd";
    static constexpr const char* RvAd = "com.xiaomi.ad.mediation.rewardvideoad.MMRewardVideoAd";
    static constexpr const char* PageAd = "com.xiaomi.ad.mediation.interstitialad.MMInterstitialAd";
    static constexpr const char* FuScAd = "com.xiaomi.ad.mediation.fullscreeninterstitial.MMFullScreenInterstitialAd";
};
