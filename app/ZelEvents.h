#pragma once
#include <string>
#include <vector>

#include "app/ZelAction.h"

class AdsItemData;
enum class SoundLayer;

// Framework-level notification hub: popups, advertisements, audio, canvas groups, currency
// bars, UI buttons and store refreshes, plus a few shared advertisement values. Every member
// is constant-initialised, lives for the process and is never reset.
class ZelEvents {
public:
    using StringEvent = ZelAction<const std::string&>;
    using SignalEvent = ZelAction<>;
    using AdsResultEvent = ZelAction<const AdsItemData&, bool>;

    // A popup (its popupKey) has shown its first frame.
    static constinit inline StringEvent popupShowedEvent{ZelActionInit::NoOp};
    // A popup (its popupKey) has been destroyed.
    static constinit inline StringEvent popupClosedEvent{ZelActionInit::NoOp};
    // Asks every open popup to remove itself (no raiser in the game).
    static constinit inline SignalEvent removeClosedEvent{ZelActionInit::NoOp};

    // A banner has loaded.
    static constinit inline SignalEvent BannerShowEvent{ZelActionInit::NoOp};
    // The banner was clicked.
    static constinit inline SignalEvent BannerClickEvent{ZelActionInit::NoOp};
    // The banner was dismissed.
    static constinit inline SignalEvent BannerClosedEvent{ZelActionInit::NoOp};
    // A banner load failed or returned no banner.
    static constinit inline SignalEvent BannerFailedEvent{ZelActionInit::NoOp};
    // A banner was asked for while the SDK, the slot or BannerAdEnable did not allow it.
    static constinit inline SignalEvent BannerNotInitEvent{ZelActionInit::NoOp};

    // Rewarded-video readiness changed.
    static constinit inline SignalEvent refreshRvStatusEvent{ZelActionInit::NoOp};
    // A rewarded video ended: the request and whether the reward was earned.
    static constinit inline AdsResultEvent rewardVideoResultEvent{ZelActionInit::NoOp};
    // A rewarded video is shown.
    static constinit inline SignalEvent RvShowedEvent{ZelActionInit::NoOp};
    // A rewarded video was clicked.
    static constinit inline SignalEvent RvClickEvent{ZelActionInit::NoOp};

    // An interstitial (plain or full-screen) was closed.
    static constinit inline SignalEvent pageAdsCloseEvent{ZelActionInit::NoOp};
    // An interstitial is shown.
    static constinit inline SignalEvent PageAdsShowedEvent{ZelActionInit::NoOp};
    // An interstitial was clicked.
    static constinit inline SignalEvent PageAdsClickdEvent{ZelActionInit::NoOp};

    // Full-screen video readiness changed.
    static constinit inline SignalEvent refreshFuScreenAdsStatusEvent{ZelActionInit::NoOp};
    // A full-screen video ended: the request and whether it paid out.
    static constinit inline AdsResultEvent fullScreenAdsResultAc{ZelActionInit::NoOp};
    // A full-screen video was skipped.
    static constinit inline SignalEvent FullScreenAdsSkipEvent{ZelActionInit::NoOp};
    // A full-screen video is shown.
    static constinit inline SignalEvent FullScreenAdsShowedEvent{ZelActionInit::NoOp};
    // A full-screen video was clicked.
    static constinit inline SignalEvent FullScreenAdsClickdEvent{ZelActionInit::NoOp};

    // The splash advertisement has loaded.
    static constinit inline SignalEvent SplashAdsLoadedEvent{ZelActionInit::Empty};
    // The splash advertisement is shown.
    static constinit inline SignalEvent SplashAdsShowedEvent{ZelActionInit::Empty};
    // The splash advertisement failed, with the reason.
    static constinit inline StringEvent SplashAdsFailedEvent{ZelActionInit::Empty};
    // The splash advertisement was closed.
    static constinit inline SignalEvent SplashAdsClosedEvent{ZelActionInit::Empty};

    // A sound layer was muted (true) or unmuted (false).
    static constinit inline ZelAction<SoundLayer, bool> muteAudiEvent{ZelActionInit::NoOp};
    // A sound layer was stopped.
    static constinit inline ZelAction<SoundLayer> stopAudioEvent{ZelActionInit::NoOp};
    // A sound layer was paused (true) or resumed (false).
    static constinit inline ZelAction<SoundLayer, bool> pauseAudioEvent{ZelActionInit::NoOp};

    // Canvas group by name: block raycasts, alpha, animation time in seconds.
    static constinit inline ZelAction<const std::string&, bool, float, float> SetCanvasAlphaAc{ZelActionInit::Empty};
    // As SetCanvasAlphaAc, for several groups.
    static constinit inline ZelAction<const std::vector<std::string>&, bool, float, float> SetListCanvasAlphaAc{
        ZelActionInit::Empty};
    // Canvas group by name: flag, animation time in seconds.
    static constinit inline ZelAction<const std::string&, bool, float> MoveCanvasAc{ZelActionInit::Empty};
    // As MoveCanvasAc, for several groups.
    static constinit inline ZelAction<const std::vector<std::string>&, bool, float> MoveListCanvasAc{
        ZelActionInit::Empty};

    // A currency bar's value (currency name) was added to.
    static constinit inline StringEvent CurrencyValueChangedAc{ZelActionInit::Empty};
    // Asks every currency bar to re-read its value.
    static constinit inline SignalEvent CurrencyForceInitAc{ZelActionInit::Empty};

    // Addressed to the common button of that name (no raiser in the game).
    static constinit inline StringEvent handleUiButtonEvent{ZelActionInit::NoOp};
    // A common button (its buttonName) was clicked.
    static constinit inline StringEvent uiButtonClickEvent{ZelActionInit::NoOp};
    // A common button (its buttonName) was pressed (true) or released (false).
    static constinit inline ZelAction<const std::string&, bool> uiButtonPressEvent{ZelActionInit::Empty};

    // Coins or unlocked skins changed; shop and currency views refresh.
    static constinit inline SignalEvent refreshStoreItemEvent{ZelActionInit::NoOp};

    // The ad adapter requests a banner only while true.
    static inline bool BannerAdEnable = true;
    // Rewarded-video request interval in seconds.
    static inline float RvFailedTimeLimit = 15.0f;
    // Interstitial request interval in seconds.
    static inline float PageAdsFailedTimeLimit = 15.0f;
    // Full-screen video request interval in seconds.
    static inline float FvFailedTimeLimit = 15.0f;
    // Feed ad request interval in seconds.
    static inline float FeedAdsFailedTimeLimit = 15.0f;
    // While false every common button ignores presses, releases and clicks.
    static inline bool enableUiTouch = true;

    // Raises SetCanvasAlphaAc with these arguments when it has handlers.
    static void SetCanvasAlpha(const std::string& pName, bool pRaycast, float pValue, float pAnimTime);

    ZelEvents() = delete;
};
