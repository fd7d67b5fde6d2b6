#pragma once
#include <nlohmann/json.hpp>

namespace device {

// The phone's ad-mediation SDK, its banner display manager and the ad-context helper,
// registered in the Java bridge under their Java names:
//   "com.ballsort.player.AdContext": static getActivity(); static runOnUiThread(Runnable),
//     which runs the Runnable's run() on the phone's UI thread.
//   "com.xiaomi.ad.mediation.mimonew.MiMoNewSdk": static init(activity, appId, appName,
//     MIMOAdSdkConfig, IMediationConfigInitListener); "...mimonew.MIMOAdSdkConfig"(bool, bool).
//   "com.xiaomi.ad.mediation.MMAdConfig"() with its banner, rewarded-video and insert setters.
//   "com.mltad.smp.views.NativeAdManager": static getAdDisplayManager(), getBannerContainer(activity).
//   Loaders MMAdBanner, MMAdRewardVideo, MMAdInterstitial, MMAdFullScreenInterstitial
//     (activity, slot id): onCreate(), load(config, listener); and the ads they hand out.
// Loads answer on the SDK's own thread after a delay, with the outcome the profile's "ads"
// entry gives that call. Shown ads are screens of the overlay: "DeviceAd" (a rewarded video
// with its countdown, "DeviceAdClose", "DeviceAdClick"), "DeviceInterstitial" (its close
// button appears after a few seconds), "DeviceBanner" at the bottom ("DeviceBannerClose",
// "DeviceBannerClick"). Clicks record the ad's address as an opened URL.
class DeviceAdMediation {
public:
    static constexpr const char* AdContextClass = "com.ballsort.player.AdContext";

    // Registers the classes and the "ads" key of the "device" snapshot section.
    static void Register();
    // Takes the classes out and forgets every slot, screen and record.
    static void Unregister();
    // {"slots": {slot: state}, "shown": [{"kind", "slot", "outcome"}], "banner_visible": bool}.
    static nlohmann::json Snapshot();
    // The healthy phone's "ads" entry of the profile.
    static nlohmann::json Defaults();
};

}  // namespace device
