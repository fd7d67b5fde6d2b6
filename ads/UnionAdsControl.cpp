/*
 * Loads and shows banner, rewarded and interstitial ads through the mediation SDK. Awake reads the
 * ids, Start starts the SDK, and its success call begins a countdown in Update, after which ads
 * may load. The SDK's calls are queued to the main thread, where the listeners change the
 * adapter's state and raise the ZelEvents signals. The adapter remembers the listener of the load
 * in flight, so an answer from an older one can be told apart. A load that can't start ends like
 * one the SDK reports as failed.
 */
#include "ads/UnionAdsControl.h"

#include <cstdio>
#include <utility>

#include "app/ZelEvents.h"
#include "data/GlobalSettingData.h"
#include "data/MultiPlatformType.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Time.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaException.h"
#include "engine/platform/Application.h"

using engine::JavaArgs;
using engine::JavaObject;
using engine::JavaValue;

namespace {

// Every line of the adapter goes to the engine log at error level, as the SDK's own lines do.
void AdLog(const std::string& pLine) { engine::Log::Error(pLine); }

// The text form of an SDK value for a log line: an object's toString(), a string as it is.
std::string Text(const JavaValue& pValue) {
    // Each case reads the value as the type it reports itself to be; types without a case are left
    // to Describe.
    switch (pValue.Type()) {
        case engine::JavaType::Null:
            return "null";
        case engine::JavaType::Object:
            return pValue.As<JavaObject>().ToString();
        case engine::JavaType::String:
            return pValue.As<std::string>();
        case engine::JavaType::Int:
            return std::to_string(pValue.As<int>());
        case engine::JavaType::Long:
            return std::to_string(pValue.As<long long>());
        case engine::JavaType::Bool:
            return pValue.As<bool>() ? "true" : "false";
        default:
            return pValue.Describe();
    }
}

// An index past the end gives an empty value, so a handler can log or test an argument the SDK did
// not pass.
JavaValue Arg(const JavaArgs& pArgs, size_t pIndex) { return pIndex < pArgs.size() ? pArgs[pIndex] : JavaValue(); }

// Whatever isn't an object becomes a null JavaObject, so the callers need one test for both a
// missing and an unusable ad.
JavaObject ObjectArg(const JavaArgs& pArgs, size_t pIndex) {
    const JavaValue value = Arg(pArgs, pIndex);
    return value.Type() == engine::JavaType::Object ? value.As<JavaObject>() : JavaObject();
}

// Element 0 of a list of loaded ads; null when the list is missing, empty or unreadable.
JavaObject FirstOf(const JavaObject& pList) {
    if (!pList) return {};
    try {
        // Asked first because get(0) on an empty Java list throws, and an ordinary empty result
        // would be logged as a read failure.
        if (pList.Call<int>("size") <= 0) return {};
        return pList.Call<JavaObject>("get", 0);
    } catch (const engine::JavaException& e) {
        AdLog(std::string("UnionAd: the list of loaded ads can't be read: ") + e.what());
        return {};
    }
}

// A text member of a configuration entry; a missing key reads as empty.
std::string TextMember(const nlohmann::json& pEntry, const char* pKey) {
    auto it = pEntry.find(pKey);
    if (it == pEntry.end() || it->is_null()) return "";
    // A value that isn't text is written out as JSON, so a channel id entered as the number 12
    // still matches the channel "12".
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void RaiseIfHeard(const ZelEvents::SignalEvent& pEvent) {
    if (pEvent.HasHandlers()) pEvent.Invoke();
}

}  // namespace

// Base of the listeners: every call of the SDK, on whatever thread, becomes work on the main
// thread in arrival order; it runs only while the adapter still exists.
class UnionAdsControl::Listener : public engine::JavaProxy, public std::enable_shared_from_this<Listener> {
public:
    Listener(const char* pInterface, UnionAdsControl* pOwner) : JavaProxy(pInterface), m_Owner(pOwner) {}

    JavaValue Invoke(const std::string& pMethod, const JavaArgs& pArgs) override {
        // The queued work shares ownership of the listener, which therefore lives on even when the
        // adapter drops it before the queue runs. This needs an object owned by a shared_ptr,
        // which is why listeners are made through MakeListener.
        std::shared_ptr<Listener> self = shared_from_this();
        // The name and the arguments are captured by value, since the references end with this
        // call.
        engine::MainThreadQueue::Post([self, pMethod, pArgs] {
            if (UnionAdsControl* owner = self->m_Owner.Get()) self->Handle(*owner, pMethod, pArgs);
        });
        // The SDK gets its empty answer without waiting for Handle, so a handler can't return
        // anything to it.
        return {};
    }
    // One call of the SDK, on the main thread.
    virtual void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) = 0;

private:
    engine::Weak<UnionAdsControl> m_Owner;
};

namespace {
template <class T>
std::shared_ptr<T> MakeListener(UnionAdsControl* pOwner) {
    return std::make_shared<T>(pOwner);
}
}  // namespace

// Opens the way for loading. Success starts a countdown of 5 seconds, at whose end Update sets
// m_AdsInited; a failure starts none, so the load requests keep returning at their first check.
class UnionAdsControl::IMediationConfigInitListener : public Listener {
public:
    explicit IMediationConfigInitListener(UnionAdsControl* pOwner)
        : Listener("com.xiaomi.ad.mediation.internal.config.IMediationConfigInitListener", pOwner) {}
    void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) override {
        if (pMethod == "onSuccess") {
            AdLog("Union Ads 初始化成功！");
            pOwner.InitWaitTime = 5;
        } else if (pMethod == "onFailed") {
            AdLog("Union Ads 初始化失败: " + Text(Arg(pArgs, 0)));
        }
    }
};

// Follows a banner after its load. The show event was already raised when the banner arrived, so
// onAdShow adds just a log line.
class UnionAdsControl::AdBannerActionListener : public Listener {
public:
    explicit AdBannerActionListener(UnionAdsControl* pOwner)
        : Listener("com.xiaomi.ad.mediation.bannermimo.MMBannerAd$AdBannerActionListener", pOwner) {}
    void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) override {
        if (pMethod == "onAdShow") {
            AdLog("onAdShow: Banner广告被展示 ");
        } else if (pMethod == "onAdClicked") {
            RaiseIfHeard(ZelEvents::BannerClickEvent);
            AdLog("onAdClick: Banner广告被点击 ");
        } else if (pMethod == "onAdDismissed") {
            RaiseIfHeard(ZelEvents::BannerClosedEvent);
            AdLog("onAdDismissed: Banner广告被关闭");
            // Empties mBannerAd as well, so the next ShowBanner doesn't destroy the same banner a
            // second time.
            pOwner.DestroyBanner();
        } else if (pMethod == "onAdRenderFail") {
            AdLog("onAdRenderFail: Banner展示失败  " + Text(Arg(pArgs, 0)) + "  " + Text(Arg(pArgs, 1)));
        }
    }
};

// Takes the answer to one banner load. It counts as current while m_BannerLoadListener points to
// it; the first accepted answer clears that pointer, so a repeated one is treated as old.
class UnionAdsControl::BannerAdListener : public Listener {
public:
    explicit BannerAdListener(UnionAdsControl* pOwner)
        : Listener("com.xiaomi.ad.mediation.bannermimo.MMAdBanner$BannerAdListener", pOwner) {}
    void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) override {
        // Every ShowBanner starts a new load; a banner arriving for an older one is not shown,
        // or two banners would share the strip and one could never be closed.
        const bool current = pOwner.m_BannerLoadListener.get() == this;
        if (pMethod == "onBannerAdLoaded") {
            const JavaObject list = ObjectArg(pArgs, 0);
            engine::Log::Error("banner加载成功：" + Text(Arg(pArgs, 0)));
            const JavaObject banner = FirstOf(list);
            if (!current) {
                // A banner that comes too late still has to be released, and that happens on the
                // UI thread, as with the other banner calls.
                if (banner) RunOnUiThread([banner] { banner.Call<void>("destroy"); });
                return;
            }
            // Drops the adapter's reference; the queued work still holds this listener, so the
            // rest of the method runs on a live object.
            pOwner.m_BannerLoadListener.reset();
            if (!banner) {
                engine::Log::Error("bannerView列表为空");
                RaiseIfHeard(ZelEvents::BannerFailedEvent);
                return;
            }
            engine::Log::Error("banner加载成功1：" + banner.ToString());
            // Stored before the event is raised, so a handler that calls ShowBanner or
            // DestroyBanner finds the banner it has to remove.
            pOwner.mBannerAd = banner;
            RaiseIfHeard(ZelEvents::BannerShowEvent);
            AdLog("onLoaded: Banner广告已经加载 ");
            // The task below holds this listener until show has received it; the adapter keeps no
            // reference of its own.
            auto action = MakeListener<AdBannerActionListener>(&pOwner);
            RunOnUiThread([banner, action] { banner.Call<void>("show", action); });
        } else if (pMethod == "onBannerAdLoadError") {
            AdLog("onError: Banner加载失败: " + Text(Arg(pArgs, 0)));
            // The failure of an older load is logged, but it must not end the newer one that is
            // still on its way.
            if (!current) return;
            pOwner.m_BannerLoadListener.reset();
            RaiseIfHeard(ZelEvents::BannerFailedEvent);
        }
    }
};

// Passes the outcome of one rewarded load to OnRvLoaded or OnRvLoadError. Both clear
// m_RvLoadListener, which turns a second answer to the same load into a stale one.
class UnionAdsControl::RewardVideoAdListener : public Listener {
public:
    explicit RewardVideoAdListener(UnionAdsControl* pOwner)
        : Listener("com.xiaomi.ad.mediation.rewardvideoad.MMAdRewardVideo$RewardVideoAdListener", pOwner) {}
    void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) override {
        // Only the load in flight may change the slot; a second answer to it, or an answer to a
        // load given up, is stale.
        const bool current = pOwner.m_RvLoadListener.get() == this && pOwner.m_RvAdsStatus == ZelAdsStatus::InRequest;
        if (pMethod == "onRewardVideoAdLoaded") {
            if (!current) {
                engine::Log::Warning("UnionAd: a rewarded video loaded for a request that is over; it is dropped");
                return;
            }
            pOwner.OnRvLoaded(ObjectArg(pArgs, 0));
        } else if (pMethod == "onRewardVideoAdLoadError") {
            if (!current) {
                engine::Log::Warning("UnionAd: a rewarded-video load error for a request that is over: " +
                                     Text(Arg(pArgs, 0)));
                return;
            }
            pOwner.OnRvLoadError(Text(Arg(pArgs, 0)));
        }
    }
};

// Follows one video from its start to its close. The SDK reports the reward and the close in
// separate calls, so the reward is remembered here and handed out by OnRvClosed: a reward and then
// a close reports true, a close alone reports false.
class UnionAdsControl::RewardVideoAdInteractionListener : public Listener {
public:
    explicit RewardVideoAdInteractionListener(UnionAdsControl* pOwner)
        : Listener("com.xiaomi.ad.mediation.rewardvideoad.MMRewardVideoAd$RewardVideoAdInteractionListener", pOwner) {}
    // The reward was earned before the close.
    bool m_IsReward = false;
    // The close was reported; later calls change nothing.
    bool m_Closed = false;

    void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) override {
        if (pMethod == "onAdShown") {
            AdLog("激励视频 开始播放");
            if (!m_Closed) RaiseIfHeard(ZelEvents::RvShowedEvent);
        } else if (pMethod == "onAdClicked") {
            AdLog("激励视频 onAdClick ");
            RaiseIfHeard(ZelEvents::RvClickEvent);
        } else if (pMethod == "onAdReward") {
            AdLog("激励视频 onReward true");
            // A reward that comes after the close was already reported as not earned.
            if (!m_Closed) m_IsReward = true;
        } else if (pMethod == "onAdVideoComplete") {
            AdLog("激励视频 播放完成");
        } else if (pMethod == "onAdVideoSkipped") {
            AdLog("激励视频 跳过 ");
        } else if (pMethod == "onAdError") {
            // An error alone doesn't free the slot: it stays InPlay until onAdClosed arrives or
            // the 60 seconds counted in Update run out.
            const std::string line = "激励视频 播放错误 " + Text(Arg(pArgs, 1));
            AdLog(line);
            engine::Log::Error(line + Text(Arg(pArgs, 0)));
        } else if (pMethod == "onAdClosed") {
            AdLog("激励视频 被关闭  ");
            pOwner.OnRvClosed(*this);
        }
    }
};

// Follows one shown interstitial of the InterstitialSid kind. A dismissal and a render failure
// both free the slot.
class UnionAdsControl::AdInsertActionListener : public Listener {
public:
    explicit AdInsertActionListener(UnionAdsControl* pOwner)
        : Listener("com.xiaomi.ad.mediation.interstitialad.MMInterstitialAd$AdInsertActionListener", pOwner) {}
    // Set by whichever ending comes first. A repeated or second ending is logged and then dropped,
    // since it could otherwise clear an ad loaded in the meantime.
    bool m_Done = false;
    void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) override {
        if (pMethod == "onAdShow") {
            AdLog("onAdExposure: Interstitial广告被曝光 ");
            RaiseIfHeard(ZelEvents::PageAdsShowedEvent);
        } else if (pMethod == "onAdClicked") {
            AdLog("onAdClicked: Interstitial广告被点击 :");
            RaiseIfHeard(ZelEvents::PageAdsClickdEvent);
        } else if (pMethod == "onAdDismissed") {
            AdLog("onAdDismissed: Interstitial广告被关闭 ");
            if (std::exchange(m_Done, true)) return;
            // Comes before the close event, so a handler that asks for the next ad finds
            // ShouldShow; with InRequest still set, RequestPageAds would turn it away.
            pOwner.ProcessPageAdsClosed();
            RaiseIfHeard(ZelEvents::pageAdsCloseEvent);
        } else if (pMethod == "onAdRenderFail") {
            AdLog("onAdRenderFail: Interstitial展示失败  " + Text(Arg(pArgs, 0)) + "  " + Text(Arg(pArgs, 1)));
            if (std::exchange(m_Done, true)) return;
            // Raises the shared limit by 3, the same step as for a failed load.
            ZelEvents::PageAdsFailedTimeLimit += 3;
            pOwner.m_PageAdStatus = ZelAdsStatus::LoadFailed;
            pOwner.ProcessPageAdsClosed();
        }
    }
};

// Takes the answer to one interstitial load and fills PageAdView, or counts the load as failed.
class UnionAdsControl::InsertAdListener : public Listener {
public:
    explicit InsertAdListener(UnionAdsControl* pOwner)
        : Listener("com.xiaomi.ad.mediation.interstitialad.MMAdInterstitial$InsertAdListener", pOwner) {}
    void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) override {
        // InRequest stands for a running load and also for an ad on screen, because ShowPageAds
        // sets it too. The empty view tells the two apart: during a show PageAdView is still held,
        // so a late answer to the finished load is ignored.
        const bool current = pOwner.PageAdCallBack.get() == this && pOwner.m_PageAdStatus == ZelAdsStatus::InRequest &&
                             !pOwner.PageAdView;
        if (!current) return;
        if (pMethod == "onInsertAdLoaded") {
            const JavaObject ad = FirstOf(ObjectArg(pArgs, 0));
            if (ad) {
                pOwner.PageAdView = ad;
                pOwner.m_PageAdStatus = ZelAdsStatus::Loaded;
                AdLog("onInsertAdLoaded: Interstitial广告已经加载 " + Text(Arg(pArgs, 0)));
            } else {
                engine::Log::Error("Interstitial广告列表为空");
                // A load without an ad counts as failed, because a Loaded status with no view
                // would leave ShowPageAds nothing to show.
                pOwner.PageLoadFailed();
            }
        } else if (pMethod == "onInsertAdLoadError") {
            AdLog("onInsertAdLoadError: Interstitial加载失败  " + Text(Arg(pArgs, 0)));
            pOwner.PageLoadFailed();
        }
    }
};

// Does the work of AdInsertActionListener for the full-screen kind. These calls carry the ad as
// argument 0, so the details of a render failure are read from arguments 1 and 2.
class UnionAdsControl::FullScreenInterstitialAdInteractionListener : public Listener {
public:
    explicit FullScreenInterstitialAdInteractionListener(UnionAdsControl* pOwner)
        : Listener(
              "com.xiaomi.ad.mediation.fullscreeninterstitial.MMFullScreenInterstitialAd$"
              "FullScreenInterstitialAdInteractionListener",
              pOwner) {}
    bool m_Done = false;
    void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) override {
        const std::string ad = Text(Arg(pArgs, 0));
        if (pMethod == "onAdShown") {
            AdLog("onAdShown: InterstitialVideo 广告被曝光 " + ad);
            RaiseIfHeard(ZelEvents::PageAdsShowedEvent);
        } else if (pMethod == "onAdClicked") {
            AdLog("onAdClicked: InterstitialVideo 广告被点击 :" + ad);
            RaiseIfHeard(ZelEvents::PageAdsClickdEvent);
        } else if (pMethod == "onAdVideoComplete") {
            AdLog("onAdVideoComplete InterstitialVideo 广告完成  " + ad);
        } else if (pMethod == "onAdVideoSkipped") {
            AdLog("onAdVideoSkipped InterstitialVideo 跳过  " + ad);
        } else if (pMethod == "onAdClosed") {
            AdLog("onAdClosed InterstitialVideo 广告被关闭 " + ad);
            if (std::exchange(m_Done, true)) return;
            // The slot is freed before the close event here too, so that a handler can request the
            // next ad at once.
            pOwner.ProcessPageAdsClosed();
            RaiseIfHeard(ZelEvents::pageAdsCloseEvent);
        } else if (pMethod == "onAdRenderFail") {
            AdLog("onAdRenderFail InterstitialVideo 展示  " + ad + " -- " + Text(Arg(pArgs, 1)) + " -- " +
                  Text(Arg(pArgs, 2)));
            if (std::exchange(m_Done, true)) return;
            ZelEvents::PageAdsFailedTimeLimit += 3;
            pOwner.m_PageAdStatus = ZelAdsStatus::LoadFailed;
            pOwner.ProcessPageAdsClosed();
        }
    }
};

// Takes the answer to one full-screen load, which brings the ad itself and not a list.
class UnionAdsControl::FullScreenInterstitialAdListener : public Listener {
public:
    explicit FullScreenInterstitialAdListener(UnionAdsControl* pOwner)
        : Listener(
              "com.xiaomi.ad.mediation.fullscreeninterstitial.MMAdFullScreenInterstitial$"
              "FullScreenInterstitialAdListener",
              pOwner) {}
    void Handle(UnionAdsControl& pOwner, const std::string& pMethod, const JavaArgs& pArgs) override {
        // The same test as in InsertAdListener, with FuScAdView telling a load from a show.
        const bool current = pOwner.FuScAdCallBack.get() == this && pOwner.m_PageAdStatus == ZelAdsStatus::InRequest &&
                             !pOwner.FuScAdView;
        if (!current) return;
        if (pMethod == "onFullScreenInterstitialAdLoaded") {
            const JavaObject ad = ObjectArg(pArgs, 0);
            if (ad) {
                pOwner.FuScAdView = ad;
                pOwner.m_PageAdStatus = ZelAdsStatus::Loaded;
                AdLog("onFullScreenInterstitialAdLoaded: InterstitialVideo 加载成功  " + ad.ToString());
            } else {
                AdLog("onFullScreenInterstitialAdLoaded : InterstitialVideo 加载失败  ");
                pOwner.PageLoadFailed();
            }
        } else if (pMethod == "onFullScreenInterstitialAdLoadError") {
            AdLog("onFullScreenInterstitialAdLoadError :InterstitialVideo 加载失败  " + Text(Arg(pArgs, 0)));
            pOwner.PageLoadFailed();
        }
    }
};

void UnionAdsControl::Awake() {
    Instance = this;
    // An empty AppId means switched off, so when ReadConfiguration returns early, StartSdk does
    // nothing.
    AppId.clear();
    ReadConfiguration();
}

void UnionAdsControl::OnDestroy() {
    // If another instance has taken over in its own Awake, its pointer is left in place.
    if (Instance == this) Instance = nullptr;
}

// Looks for the "UnionAd" entry of the current channel and copies its ids. The first match wins:
// with entries for the channels "b", "a" and "a", the channel "a" gets the second. An early return
// leaves the ids untouched.
void UnionAdsControl::ReadConfiguration() {
    GlobalSettingData& settings = GlobalSettingData::Instance();
    const nlohmann::json* platform = settings.CurPlatformData();
    if (!platform) return;
    const std::string name = ExtensionMethods::EnumName(settings.CurPlatformType());
    auto entries = platform->find("UnionAd");
    if (entries == platform->end()) {
        AdLog("当前平台[" + name + "]未配置 UnionAd 的id，功能未开启");
        return;
    }
    if (!entries->is_array()) {
        AdLog("当前平台[" + name + "]的 UnionAd 的信息配置不是数组");
        return;
    }
    const std::string channel = settings.CurChanelId();
    const nlohmann::json* match = nullptr;
    for (const auto& entry : *entries)
        if (entry.is_object() && TextMember(entry, "chanelId") == channel) {
            match = &entry;
            break;
        }
    if (!match) {
        AdLog("当前平台[" + name + "]的 UnionAd 的信息配置中缺少ChanelId为[" + channel + "]的配置！检查");
        return;
    }
    AppId = TextMember(*match, "appId");
    AppKey = TextMember(*match, "appKey");
    AppName = TextMember(*match, "appName");
    // A slot missing from the entry gives an empty id, which switches off that kind of ad and
    // leaves the others working.
    BannerSid = TextMember(*match, "banner");
    RewardVideoSid = TextMember(*match, "rv");
    InterstitialSid = TextMember(*match, "pageAds");
    FuScSid = TextMember(*match, "fullScreen");
    FeedSid = TextMember(*match, "feedAds");
    SplashSid = TextMember(*match, "splashAds");
    // A full-screen id takes precedence: when "pageAds" and "fullScreen" are both filled in,
    // RequestPageAds loads the full-screen kind.
    UseVideoPageAds = !FuScSid.empty();
    // The application key stays out of the log.
    AdLog("UnionAd 广告已开启, appId[" + AppId + "], banner[" + BannerSid + "], rv[" + RewardVideoSid + "], pageAds[" +
          InterstitialSid + "], fullscreen[" + FuScSid + "], feedAds[" + FeedSid + "], splashAds[" + SplashSid +
          "], 视频插屏开启[" + (UseVideoPageAds ? "True" : "False") + "] ");
}

void UnionAdsControl::Start() { StartSdk(); }

void UnionAdsControl::StartSdk() {
    if (m_SdkStarted) return;
    // Set before the tests below, so a start given up for want of an AppId isn't tried again by a
    // later call.
    m_SdkStarted = true;
    if (AppId.empty() || engine::Application::platform() == engine::RuntimePlatform::Editor) return;
    Guarded("the SDK start", [this] {
        // Built inside the guarded call, because a missing SDK class raises its exception here.
        static const engine::JavaClass sdk(SdkClass);
        const JavaObject config = JavaObject::New(SdkConfigClass, false, false);
        sdk.CallStatic<void>("init", Activity(), AppId, AppName, config,
                             MakeListener<IMediationConfigInitListener>(this));
    });
}

// Runs two countdowns: the wait between the SDK's success and the first loads, and the time a
// rewarded video may play before it is given up.
void UnionAdsControl::Update() {
    const float dt = engine::Time::deltaTime();
    // The countdown ends at zero or below and is then skipped, so the block inside runs once for
    // each success the SDK reports.
    if (InitWaitTime > 0) {
        InitWaitTime -= dt;
        if (InitWaitTime <= 0) {
            // Has to be set before the two requests, which return at once without it.
            m_AdsInited = true;
            RequestRvAds();
            RequestPageAds();
        }
    }
    if (m_RvRefreshTime > 0) {
        m_RvRefreshTime -= dt;
        // A close doesn't stop this countdown, so the status has to show that a video is still
        // playing. If one video closes after 10 seconds and another starts, ShowRvAds sets the
        // time back to 60 and the second gets its full time.
        if (m_RvRefreshTime <= 0 && m_RvAdsStatus == ZelAdsStatus::InPlay) {
            // The video never closed: give it up and load another.
            RvListener.reset();
            // RequestRvAds returns while the status is InPlay, so the status has to change first.
            m_RvAdsStatus = ZelAdsStatus::ShouldShow;
            RequestRvAds();
        }
    }
}

// Asked afresh for each load and show and not kept in a field; a failure is logged and gives a
// null object.
JavaObject UnionAdsControl::Activity() {
    try {
        return engine::JavaClass(AdContextClass).CallStatic<JavaObject>("getActivity");
    } catch (const engine::JavaException& e) {
        AdLog(std::string("UnionAd: no activity from the ad context: ") + e.what());
        return {};
    }
}

// Wraps the task in a Java runnable and hands it to the ad context. The task may run after this
// function has returned, so it has to capture what it uses by value.
void UnionAdsControl::RunOnUiThread(std::function<void()> pTask) {
    auto runnable = engine::JavaProxy::Make(RunnableInterface, [pTask](const std::string& pMethod, const JavaArgs&) {
        if (pMethod == "run") {
            // Catches what the task throws when it runs. Such a failure is logged here and doesn't
            // reach the caller or a surrounding Guarded.
            try {
                pTask();
            } catch (const engine::JavaException& e) {
                AdLog(std::string("UnionAd: a task on the UI thread failed: ") + e.what());
            }
        }
        return JavaValue();
    });
    // Catches the other case, in which the task could not be handed over and won't run.
    try {
        engine::JavaClass(AdContextClass).CallStatic<void>("runOnUiThread", runnable);
    } catch (const engine::JavaException& e) {
        AdLog(std::string("UnionAd: the UI thread can't be reached: ") + e.what());
    }
}

// The setter's name differs by kind: "setRewardVideoActivity" for rewarded videos and
// "setInsertActivity" for both interstitials. A Java failure is passed on, so the calls stand
// inside Guarded.
JavaObject UnionAdsControl::NewAdConfig(const std::string& pSetter, const JavaObject& pActivity) {
    JavaObject config = JavaObject::New(AdConfigClass);
    config.Call<void>(pSetter, pActivity);
    return config;
}

// Runs the call at once and turns a Java exception into a log line and false, so the caller can
// take its failure path. Steps finished before the exception are not undone, and other exceptions
// pass through.
bool UnionAdsControl::Guarded(const std::string& pWhat, const std::function<void()>& pCall) {
    try {
        pCall();
        return true;
    } catch (const engine::JavaException& e) {
        AdLog("UnionAd: " + pWhat + " failed: " + e.what());
        return false;
    }
}

void UnionAdsControl::ShowBanner() {
    // Not being ready has its own event and changes nothing: a banner on screen or a load in
    // flight stays as it is.
    if (!m_AdsInited || BannerSid.empty() || !ZelEvents::BannerAdEnable) {
        RaiseIfHeard(ZelEvents::BannerNotInitEvent);
        return;
    }
    // The old banner goes before the new load starts, so the strip stays empty until the answer
    // comes.
    DestroyBanner();
    auto listener = MakeListener<BannerAdListener>(this);
    // From here on the new listener is the current one, and an answer to an earlier load is
    // dropped.
    m_BannerLoadListener = listener;
    const bool started = Guarded("the banner load", [this, &listener] {
        const JavaObject activity = Activity();
        BannerLoader = JavaObject::New(BannerLoaderClass, activity, BannerSid);
        BannerLoader.Call<void>("onCreate");
        JavaObject config = JavaObject::New(AdConfigClass);
        const JavaObject manager = engine::JavaClass(DisplayManagerClass).CallStatic<JavaObject>("getAdDisplayManager");
        // The display manager supplies the container for this activity, and the configuration
        // carries it to the load.
        config.Call<void>("setBannerContainer", manager.Call<JavaObject>("getBannerContainer", activity));
        config.Call<void>("setBannerActivity", activity);
        BannerLoader.Call<void>("load", config, listener);
    });
    if (!started) {
        // An answer that still comes after the failed start then counts as old, so the failure
        // isn't raised twice.
        m_BannerLoadListener.reset();
        RaiseIfHeard(ZelEvents::BannerFailedEvent);
    }
}

void UnionAdsControl::DestroyBanner() {
    if (!m_AdsInited || BannerSid.empty() || !mBannerAd) return;
    // The slot is emptied at once while the task keeps its own reference; a second call before the
    // UI thread gets to it finds nothing to destroy.
    const JavaObject banner = std::exchange(mBannerAd, JavaObject());
    RunOnUiThread([banner] { banner.Call<void>("destroy"); });
}

// tIsReady is set by OnRvLoaded and cleared by a close or a failed load, so it stays true while
// the video plays. ShowRvAds goes by the status instead.
bool UnionAdsControl::IsRvReady() { return m_AdsInited && !RewardVideoSid.empty() && tIsReady; }

void UnionAdsControl::RequestRvAds() {
    if (!m_AdsInited || RewardVideoSid.empty()) return;
    // A load already running, a video waiting to be shown and a video playing each rule out a new
    // load; ShouldShow, LoadFailed and Closed let it through.
    if (m_RvAdsStatus == ZelAdsStatus::InRequest || m_RvAdsStatus == ZelAdsStatus::Loaded ||
        m_RvAdsStatus == ZelAdsStatus::InPlay)
        return;
    AdLog("激励视频 RequestRvAds: ");
    m_RvAdsStatus = ZelAdsStatus::InRequest;
    auto listener = MakeListener<RewardVideoAdListener>(this);
    // Together with the InRequest status this marks the load in flight; RewardVideoAdListener
    // accepts an answer when both fit.
    m_RvLoadListener = listener;
    const bool started = Guarded("the rewarded-video load", [this, &listener] {
        const JavaObject activity = Activity();
        RvLoader = JavaObject::New(RvLoaderClass, activity, RewardVideoSid);
        RvLoader.Call<void>("onCreate");
        RvLoader.Call<void>("load", NewAdConfig("setRewardVideoActivity", activity), listener);
    });
    // A load that could not start takes the same way as an error from the SDK, so the status
    // doesn't stay at InRequest and block later loads.
    if (!started) OnRvLoadError("the load could not start");
}

void UnionAdsControl::OnRvLoaded(const JavaObject& pAd) {
    // A load that hands out no video is a failed load: a ready slot without one could never play.
    if (!pAd) {
        OnRvLoadError("loaded without a video");
        return;
    }
    m_RvLoadListener.reset();
    AdLog("RVload成功");
    tIsReady = true;
    // ShowRvAds asks for both the view and the Loaded status, so the two are set together.
    RvView = pAd;
    m_RvAdsStatus = ZelAdsStatus::Loaded;
    engine::Log::Error("RVload成功：" + pAd.ToString());
}

void UnionAdsControl::OnRvLoadError(const std::string& pError) {
    m_RvLoadListener.reset();
    AdLog("RVload失败");
    tIsReady = false;
    // Grows with each failure, so three failed loads add 9. No new load starts here; LoadFailed
    // just lets the next RequestRvAds through.
    ZelEvents::RvFailedTimeLimit += 3;
    m_RvAdsStatus = ZelAdsStatus::LoadFailed;
    engine::Log::Error("RVload失败：" + pError);
}

void UnionAdsControl::ShowRvAds() {
    if (m_RvAdsStatus != ZelAdsStatus::Loaded || !RvView) {
        engine::Log::Warning("UnionAd: ShowRvAds without a loaded video is ignored");
        return;
    }
    // Leaving Loaded before the show makes a second call return at the test above while the video
    // plays.
    m_RvAdsStatus = ZelAdsStatus::InPlay;
    // The seconds Update waits for a close before it gives the video up.
    m_RvRefreshTime = 60;
    auto listener = MakeListener<RewardVideoAdInteractionListener>(this);
    // Marks the video now playing; OnRvClosed compares against it to recognize the close of one
    // given up.
    RvListener = listener;
    const bool shown = Guarded("the rewarded-video show", [this, &listener] {
        // Set before showAd, so the calls that follow from the start of the video have a receiver.
        RvView.Call<void>("setInteractionListener", listener);
        RvView.Call<void>("showAd", Activity());
    });
    // A video that could not be shown closes at once, unrewarded, so its requester hears back.
    if (!shown) OnRvClosed(*listener);
}

// Ends one video: it reports the result and then the close, frees the SDK objects and starts the
// next load. The caller holds the listener by its own shared_ptr, so pListener stays valid after
// RvListener is reset.
void UnionAdsControl::OnRvClosed(RewardVideoAdInteractionListener& pListener) {
    if (pListener.m_Closed) return;
    pListener.m_Closed = true;
    // A close of a video given up after its 60 seconds: the slot has moved on.
    if (RvListener.get() != &pListener) return;
    // Both callbacks run while the status is still InPlay, so a handler that requests or shows a
    // video from here is turned away and can't disturb the clean-up below.
    m_RvResultAc.Invoke(pListener.m_IsReward);
    m_RvClosedAc.Invoke();
    m_RvAdsStatus = ZelAdsStatus::Closed;
    tIsReady = false;
    if (RvView) {
        // Taken out of the slot first, so the slot is empty even when destroy fails.
        const JavaObject view = std::exchange(RvView, JavaObject());
        Guarded("the rewarded-video destroy", [&view] { view.Call<void>("destroy"); });
    }
    RvLoader = JavaObject();
    RvListener.reset();
    // Works because the status is Closed by now, so the next video starts loading without a
    // request from outside.
    RequestRvAds();
}

bool UnionAdsControl::IsPageAdsReady() {
    const std::string& slot = UseVideoPageAds ? FuScSid : InterstitialSid;
    // The status alone tells whether an ad is waiting: ShowPageAds replaces Loaded with InRequest,
    // so an ad on screen no longer counts as ready.
    return m_AdsInited && !slot.empty() && m_PageAdStatus == ZelAdsStatus::Loaded;
}

void UnionAdsControl::RequestPageAds() {
    const std::string& slot = UseVideoPageAds ? FuScSid : InterstitialSid;
    if (!m_AdsInited || slot.empty()) return;
    // InRequest covers a running load and an ad on screen, so neither is joined by a second load.
    if (m_PageAdStatus == ZelAdsStatus::InRequest || m_PageAdStatus == ZelAdsStatus::Loaded) return;
    m_PageAdStatus = ZelAdsStatus::InRequest;
    AdLog("Interstitial广告请求！ ");
    const bool started = Guarded("the interstitial load", [this] {
        const JavaObject activity = Activity();
        if (UseVideoPageAds) {
            // The listener takes an empty view as the sign of an open load; with an old ad left
            // here it would ignore the answer.
            FuScAdView = JavaObject();
            auto listener = MakeListener<FullScreenInterstitialAdListener>(this);
            // Stored before load is called, because the listener accepts an answer just while the
            // adapter points to it.
            FuScAdCallBack = listener;
            FuScAdLoader = JavaObject::New(FuScLoaderClass, activity, FuScSid);
            FuScAdLoader.Call<void>("onCreate");
            FuScAdLoader.Call<void>("load", NewAdConfig("setInsertActivity", activity), listener);
        } else {
            // Cleared for the same reason as FuScAdView in the other branch.
            PageAdView = JavaObject();
            auto listener = MakeListener<InsertAdListener>(this);
            PageAdCallBack = listener;
            PageAdLoader = JavaObject::New(PageLoaderClass, activity, InterstitialSid);
            PageAdLoader.Call<void>("onCreate");
            PageAdLoader.Call<void>("load", NewAdConfig("setInsertActivity", activity), listener);
        }
    });
    if (!started) PageLoadFailed();
}

// The common end of failed interstitial loads. The callback stays in place, but with the status no
// longer InRequest a late answer is ignored.
void UnionAdsControl::PageLoadFailed() {
    ZelEvents::PageAdsFailedTimeLimit += 3;
    m_PageAdStatus = ZelAdsStatus::LoadFailed;
}

void UnionAdsControl::ShowPageAds() {
    if (m_PageAdStatus != ZelAdsStatus::Loaded) {
        engine::Log::Warning("UnionAd: ShowPageAds without a loaded interstitial is ignored");
        return;
    }
    // Stands for the time on screen: it keeps out a second show and a new load until
    // ProcessPageAdsClosed frees the slot.
    m_PageAdStatus = ZelAdsStatus::InRequest;
    AdLog("Interstitial广告调用showAd ");
    bool shown;
    if (UseVideoPageAds) {
        // The task on the UI thread needs its own reference, since a close can empty FuScAdView
        // before the task is done.
        const JavaObject ad = FuScAdView;
        shown = Guarded("the interstitial show", [this, &ad] {
            ad.Call<void>("setInteractionListener", MakeListener<FullScreenInterstitialAdInteractionListener>(this));
            const JavaObject activity = Activity();
            RunOnUiThread([ad, activity] { ad.Call<void>("showAd", activity); });
        });
    } else {
        const JavaObject ad = PageAdView;
        shown = Guarded("the interstitial show",
                        [this, &ad] { ad.Call<void>("show", MakeListener<AdInsertActionListener>(this)); });
    }
    if (!shown) {
        // As a render failure: the slot loads again on the manager's next pass.
        ZelEvents::PageAdsFailedTimeLimit += 3;
        ProcessPageAdsClosed();
    }
}

// Frees the slot after a close or a failed show. ShouldShow allows the next load, but unlike
// OnRvClosed this doesn't start one.
void UnionAdsControl::ProcessPageAdsClosed() {
    m_PageAdStatus = ZelAdsStatus::ShouldShow;
    JavaObject& ad = UseVideoPageAds ? FuScAdView : PageAdView;
    if (!ad) return;
    // The field is emptied before the SDK call, so a failing onDestroy doesn't leave the old ad in
    // the slot.
    const JavaObject gone = std::exchange(ad, JavaObject());
    Guarded("the interstitial destroy", [&gone] { gone.Call<void>("onDestroy"); });
    (UseVideoPageAds ? FuScAdCallBack : PageAdCallBack).reset();
}
