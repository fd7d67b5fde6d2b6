/*
 * Takes the ad adapter from its configuration text through load, show and close on a scripted SDK,
 * with the test giving the SDK's answers. UnionAd writes the text, Build puts the adapter under
 * the manager, and Started carries it past the SDK's success answer and the start-up delay. A test
 * then picks a listener from the recorded loads or shows, calls it through Sdk and reads the
 * adapter's status. Time is counted in frames, so intervals are checked just before and just after
 * they end. Overlay root, cached settings and event handlers are global and have to be undone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FakeMediationSdk.h"
#include "ads/UnionAdsControl.h"
#include "ads/ZelAdsManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/TextAssets.h"
#include "engine/platform/Prefs.h"
#include "support/AdsFixture.h"
#include "support/GameFixture.h"

namespace {

using engine::JavaObject;

// The %FS% mark is filled in by Entry, because the full-screen id decides which kind of
// interstitial is used.
const std::string kEntry = R"({"chanelId": "ch_a", "appId": "app-1", "appKey": "secret-key", "appName": "BallSort",
    "banner": "b-1", "rv": "rv-1", "pageAds": "p-1", "fullScreen": "%FS%", "feedAds": "f-1", "splashAds": "s-1"})";

// Works on a copy, so kEntry keeps its mark. Entry("fs-1") selects the video interstitial and
// Entry("") leaves the id empty, which selects the plain one.
std::string Entry(const std::string& pFullScreen) {
    std::string e = kEntry;
    e.replace(e.find("%FS%"), 4, pFullScreen);
    return e;
}

// The adapter on a service object under the ad manager, configured from an app-info text of
// the XiaoMi platform with this installation on channel "ch_a", on a scripted SDK.
class UnionAdsTest : public GameFixture {
public:
    // The overlay root comes first, so that the settings are read from the temporary folder once
    // UnionAd has dropped the cached ones.
    void SetUp() override {
        GameFixture::SetUp();
        engine::TextAssets::SetOverlayRoot(m_Overlay.path());
        m_Overlay.Write("GlobalSettingData.json",
                        R"({"allPlatformItems": [{"curPlatform": "XiaoMi", "isSelected": true}]})");
        UnionAd("[" + Entry("fs-1") + "]");
        engine::Prefs::SetString(GlobalSettingData::ChanelIdKey, "ch_a");
    }
    void TearDown() override {
        engine::TextAssets::SetOverlayRoot("");
        GlobalSettingData::Unload();
        GameFixture::TearDown();
    }
    // A fresh scene, data folder and phone for the next case, with the app-info entries pUnionAd.
    void Fresh(const std::string& pUnionAd) {
        // After the restart the overlay root and channel are set again. The ads and adapter
        // pointers are renewed by the next Build, so a case must not use them before that.
        Restart();
        sdk.Clear();
        engine::TextAssets::SetOverlayRoot(m_Overlay.path());
        engine::Prefs::SetString(GlobalSettingData::ChanelIdKey, "ch_a");
        UnionAd(pUnionAd);
    }
    // pValue is pasted into the JSON unquoted, so it must be a complete JSON value; an empty
    // string would leave the file malformed. The cached settings are dropped so the next read sees
    // the new text.
    void UnionAd(const std::string& pValue) {
        m_Overlay.Write("appInfo.json",
                        R"({"XiaoMi": {"chanelIds": [{"id": "ch_a", "weight": 100}], "UnionAd": )" + pValue + "}}");
        GlobalSettingData::Unload();
    }
    // The adapter is placed under the manager's object before InitService, and the configuration
    // is read and logged within this call.
    void Build() {
        engine::GameObject* service = engine::GameObject::Create("ZelServiceObject");
        ads = service->AddComponent<ZelAdsManager>();
        adapter = engine::GameObject::Create("UnionAdsControl", service->transform())->AddComponent<UnionAdsControl>();
        ads->InitService();
    }
    // Built, the SDK started and the start-up delay over: the first loads are running.
    void Started() {
        Build();
        Frames(1);
        // A failed assertion in a helper leaves the helper but not the calling test; here it
        // prevents a call through a null listener.
        ASSERT_TRUE(sdk.initListener);
        sdk.initListener->Call("onSuccess");
        Seconds(5.1f);
        ASSERT_TRUE(adapter->m_AdsInited);
    }
    // Counts 60 frames to the second and rounds to the nearest: 5.1 s is 306 frames, 0.2 s is 12.
    void Seconds(float pSeconds) { Frames(static_cast<int>(pSeconds * 60.0f + 0.5f)); }
    // The SDK calls pListener.pMethod(args) from its thread; the answer lands on the next frame.
    template <class... A>
    void Sdk(const std::shared_ptr<engine::JavaProxy>& pListener, const std::string& pMethod, A&&... pArgs) {
        ASSERT_TRUE(pListener) << pMethod;
        pListener->Call(pMethod, std::forward<A>(pArgs)...);
        Frames(1);
    }
    // A loaded rewarded video, shown for the requester "Multi".
    JavaObject ShowLoadedVideo() {
        // Needs a load that is still running, so Started has to come first. The manager's EnableRv
        // switch is turned on before the show is requested.
        JavaObject video = sdk.NewAd(FakeMediationSdk::RvAd);
        Sdk(sdk.rvLoads.back(), "onRewardVideoAdLoaded", video);
        EXPECT_TRUE(adapter->IsRvReady());
        ads->EnableRv = true;
        ads->ShowRewardVideo(AdsItemData("Multi", 1));
        EXPECT_EQ(adapter->m_RvAdsStatus, ZelAdsStatus::InPlay);
        return video;
    }

    TempDir m_Overlay;
    AdSwitches switches;
    FakeMediationSdk sdk;
    ZelAdsManager* ads = nullptr;
    UnionAdsControl* adapter = nullptr;
};

// The first three cases are unusable configurations: the application id stays empty, the video
// slot keeps its default of true, and the SDK is not started. The last two are usable and differ
// in the full-screen id.
TEST_F(UnionAdsTest, ConfigurationOfTheDrawnChannel) {
    struct Case {
        std::string unionAd;
        std::string line;
        std::string appId;
        bool video;
    };
    const std::string first = Entry("");
    std::string second = Entry("fs-2");
    // Makes the two entries for channel ch_a distinguishable. With both in the array the first one
    // wins, giving app-1 and an empty full-screen id; alone, the second gives app-2 and the video
    // slot.
    second.replace(second.find("app-1"), 5, "app-2");
    const Case cases[] = {
        {"", "当前平台[XiaoMi]未配置 UnionAd 的id，功能未开启", "", true},
        {R"({"chanelId": "ch_a"})", "当前平台[XiaoMi]的 UnionAd 的信息配置不是数组", "", true},
        {R"([{"chanelId": "ch_b", "appId": "x"}])",
         "当前平台[XiaoMi]的 UnionAd 的信息配置中缺少ChanelId为[ch_a]的配置！检查", "", true},
        {"[" + first + "," + second + "]",
         "UnionAd 广告已开启, appId[app-1], banner[b-1], rv[rv-1], pageAds[p-1], fullscreen[], feedAds[f-1], "
         "splashAds[s-1], 视频插屏开启[False] ",
         "app-1", false},
        {"[" + second + "]", "fullscreen[fs-2]", "app-2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unionAd);
        Fresh(c.unionAd);
        // The text UnionAd wrote for an empty value is not valid JSON, so it is replaced by a file
        // that has no UnionAd key.
        if (c.unionAd.empty())
            m_Overlay.Write("appInfo.json", R"({"XiaoMi": {"chanelIds": [{"id": "ch_a", "weight": 100}]}})");
        // Needed a second time because the file may have been rewritten after Fresh dropped the
        // cache.
        GlobalSettingData::Unload();
        LogCapture log;
        Build();
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_FALSE(log.Contains("secret-key"));
        EXPECT_EQ(adapter->AppId, c.appId);
        EXPECT_EQ(adapter->UseVideoPageAds, c.video);
        Frames(1);
        // Without an application id the SDK is never started.
        EXPECT_EQ(sdk.Count("MiMoNewSdk.init"), c.appId.empty() ? 0 : 1);
    }
}

TEST_F(UnionAdsTest, NothingIsRequestedBeforeTheStartAndItsDelay) {
    Build();
    Frames(1);
    EXPECT_EQ(sdk.Count("MiMoNewSdk.init"), 1);
    EXPECT_EQ(sdk.Count("MIMOAdSdkConfig.<init>"), 1);
    int notInit = 0;
    // The address of the counter serves as the key for Remove below. The handler refers to a local
    // variable, so it must be taken off before the test returns.
    ZelEvents::BannerNotInitEvent.Add(this, &notInit, [&notInit] { ++notInit; });
    sdk.initListener->Call("onSuccess");
    // The delay counts from the success answer: at 4.9 s the requests are ignored, and the banner
    // request reports that the SDK is not ready.
    Seconds(4.9f);
    adapter->RequestRvAds();
    adapter->RequestPageAds();
    ads->ShowBanner();
    EXPECT_FALSE(adapter->IsRvReady());
    EXPECT_FALSE(adapter->IsPageAdsReady());
    EXPECT_TRUE(sdk.rvLoads.empty());
    EXPECT_TRUE(sdk.bannerLoads.empty());
    EXPECT_EQ(notInit, 1);
    // 4.9 s and 0.2 s make 306 frames, just past the 300 of a 5 s delay, and both first loads have
    // started without a new request.
    Seconds(0.2f);
    EXPECT_EQ(sdk.rvLoads.size(), 1u);
    EXPECT_EQ(sdk.fuScLoads.size(), 1u);
    // The video slot is in use: the plain interstitial is never touched.
    EXPECT_TRUE(sdk.pageLoads.empty());
    ZelEvents::BannerNotInitEvent.Remove(this, &notInit);

    // A failed start keeps every kind off for good.
    Fresh("[" + Entry("fs-1") + "]");
    LogCapture log;
    Build();
    Frames(1);
    sdk.initListener->Call("onFailed", -3);
    // Far longer than the start-up delay, so a load that merely came late would be noticed.
    Seconds(30);
    EXPECT_TRUE(log.Contains("Union Ads 初始化失败: -3"));
    EXPECT_FALSE(adapter->m_AdsInited);
    EXPECT_TRUE(sdk.rvLoads.empty());
}

TEST_F(UnionAdsTest, RewardedVideoOutcomesInEveryOrder) {
    using Script = std::function<void(UnionAdsTest&, const std::shared_ptr<engine::JavaProxy>&, const JavaObject&)>;
    struct Case {
        const char* name;
        Script script;
        bool rewarded;
    };
    // Each step is followed by one frame, so the order of the calls is the order the adapter sees.
    // The outcome is settled at the close: a reward counts if it came before it, while a completed
    // video without a reward, or a reward after the close, does not.
    const Case cases[] = {
        {"reward, complete, close",
         [](UnionAdsTest& t, auto& l, auto& v) {
             t.Sdk(l, "onAdShown", v);
             t.Sdk(l, "onAdReward", v, JavaObject());
             t.Sdk(l, "onAdVideoComplete", v);
             t.Sdk(l, "onAdClosed", v);
         },
         true},
        {"closed early",
         [](UnionAdsTest& t, auto& l, auto& v) {
             t.Sdk(l, "onAdShown", v);
             t.Sdk(l, "onAdClosed", v);
         },
         false},
        {"complete without reward",
         [](UnionAdsTest& t, auto& l, auto& v) {
             t.Sdk(l, "onAdVideoComplete", v);
             t.Sdk(l, "onAdClosed", v);
         },
         false},
        {"reward after the close",
         [](UnionAdsTest& t, auto& l, auto& v) {
             t.Sdk(l, "onAdClosed", v);
             t.Sdk(l, "onAdReward", v, JavaObject());
         },
         false},
        {"closed twice",
         [](UnionAdsTest& t, auto& l, auto& v) {
             t.Sdk(l, "onAdReward", v, JavaObject());
             t.Sdk(l, "onAdClosed", v);
             t.Sdk(l, "onAdClosed", v);
         },
         true},
        {"error while playing, then close",
         [](UnionAdsTest& t, auto& l, auto& v) {
             t.Sdk(l, "onAdError", v, "render error 3");
             t.Sdk(l, "onAdClosed", v);
         },
         false},
        {"skipped",
         [](UnionAdsTest& t, auto& l, auto& v) {
             t.Sdk(l, "onAdVideoSkipped", v);
             t.Sdk(l, "onAdClosed", v);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh("[" + Entry("fs-1") + "]");
        Started();
        AdResults results;
        const JavaObject video = ShowLoadedVideo();
        ASSERT_EQ(sdk.shown.size(), 1u);
        // The listener of the show gets the events, not the one of the load. Every script contains
        // at least one close, which the checks below rely on.
        c.script(*this, sdk.shown.back(), video);
        // The close starts the next load at once: not ready until it answers.
        EXPECT_EQ(adapter->m_RvAdsStatus, ZelAdsStatus::InRequest);
        EXPECT_FALSE(adapter->IsRvReady());
        EXPECT_EQ(sdk.rvLoads.size(), 2u);
        EXPECT_TRUE(sdk.ads.back()->destroyed);
        // Leaves time for a second result to turn up, as a repeated close or a late reward might
        // cause.
        Seconds(3);
        ASSERT_EQ(results.rv.size(), 1u) << "one result per video, whatever the SDK reported";
        EXPECT_EQ(results.rv[0].key, "Multi");
        EXPECT_EQ(results.rv[0].rewarded, c.rewarded);
    }
}

// Each failed load adds 3 s to the interval, 15 to 18 to 21, but a wait already running keeps the
// length it was armed with.
TEST_F(UnionAdsTest, RewardedLoadFailuresGrowTheIntervalAndStaleAnswersAreDropped) {
    Started();
    ads->EnableRv = true;
    // The manager's first pass finds the start-up load running and starts nothing.
    Seconds(1.1f);
    ASSERT_EQ(sdk.rvLoads.size(), 1u);
    Sdk(sdk.rvLoads.back(), "onRewardVideoAdLoadError", "no fill 204");
    EXPECT_EQ(adapter->m_RvAdsStatus, ZelAdsStatus::LoadFailed);
    EXPECT_EQ(ZelEvents::RvFailedTimeLimit, 18);
    // The next pass, armed with 15 s before the failure, loads again; it re-arms with 18 s.
    Seconds(13.5f);
    EXPECT_EQ(sdk.rvLoads.size(), 1u);
    // The two waits bracket the 15 s mark: about 14.6 s after the start-up load nothing has
    // happened, and about 16.1 s after it the second load is there.
    Seconds(1.5f);
    ASSERT_EQ(sdk.rvLoads.size(), 2u);
    Sdk(sdk.rvLoads.back(), "onRewardVideoAdLoadError", "timeout");
    EXPECT_EQ(ZelEvents::RvFailedTimeLimit, 21);
    Seconds(17.5f);
    EXPECT_EQ(sdk.rvLoads.size(), 2u);
    // The same bracket for the longer interval: no load after 17.5 s, one by 18.5 s.
    Seconds(1);
    ASSERT_EQ(sdk.rvLoads.size(), 3u);

    // Two answers racing for one load, and an answer from a load that is over: the first wins.
    const JavaObject video = sdk.NewAd(FakeMediationSdk::RvAd);
    Sdk(sdk.rvLoads.back(), "onRewardVideoAdLoaded", video);
    // This listener has already answered, and the one on the next line belongs to the first load.
    // Neither may touch the status or the kept video.
    Sdk(sdk.rvLoads.back(), "onRewardVideoAdLoadError", "late error");
    Sdk(sdk.rvLoads[0], "onRewardVideoAdLoaded", sdk.NewAd(FakeMediationSdk::RvAd));
    EXPECT_EQ(adapter->m_RvAdsStatus, ZelAdsStatus::Loaded);
    EXPECT_TRUE(adapter->RvView == video);
    // Still 21 and not 24, so the late error was not counted as another failure.
    EXPECT_EQ(ZelEvents::RvFailedTimeLimit, 21);
    // A completed video brings the interval back to 15 s.
    ads->ShowRewardVideo(AdsItemData("Multi", 1));
    Sdk(sdk.shown.back(), "onAdClosed", video);
    Seconds(0.2f);
    EXPECT_EQ(ZelEvents::RvFailedTimeLimit, 15);
}

TEST_F(UnionAdsTest, AVideoThatNeverClosesIsGivenUpAfterAMinute) {
    Started();
    AdResults results;
    const JavaObject video = ShowLoadedVideo();
    // The limit lies between the two waits: still playing at 59.5 s, given up by 60.5 s, when the
    // next load is started as well.
    Seconds(59.5f);
    EXPECT_EQ(adapter->m_RvAdsStatus, ZelAdsStatus::InPlay);
    EXPECT_EQ(sdk.rvLoads.size(), 1u);
    Seconds(1);
    EXPECT_EQ(adapter->m_RvAdsStatus, ZelAdsStatus::InRequest);
    EXPECT_EQ(sdk.rvLoads.size(), 2u);
    // Its close arriving now is stale: no result, and the new load is left alone.
    Sdk(sdk.shown.back(), "onAdClosed", video);
    Seconds(3);
    // Giving up reports nothing to the requester, neither a reward nor a refusal.
    EXPECT_TRUE(results.rv.empty());
    EXPECT_EQ(adapter->m_RvAdsStatus, ZelAdsStatus::InRequest);
}

TEST_F(UnionAdsTest, InterstitialsPlainAndVideo) {
    // Both kinds run through the same steps; they differ in the list their loads land in, the
    // SDK's method names and the arguments.
    for (bool video : {true, false}) {
        SCOPED_TRACE(video ? "video interstitial" : "plain interstitial");
        Fresh("[" + Entry(video ? "fs-1" : "") + "]");
        Started();
        int closes = 0, shows = 0;
        ZelEvents::pageAdsCloseEvent.Add(this, &closes, [&closes] { ++closes; });
        ZelEvents::PageAdsShowedEvent.Add(this, &shows, [&shows] { ++shows; });
        // A reference to the list itself, so loads.back() and the sizes below follow each new
        // load.
        auto& loads = video ? sdk.fuScLoads : sdk.pageLoads;
        EXPECT_TRUE((video ? sdk.pageLoads : sdk.fuScLoads).empty());
        ASSERT_EQ(loads.size(), 1u);
        // Answers the newest load with one ad. The plain kind expects a list of ads, the video
        // kind a single object.
        auto loaded = [&] {
            if (video)
                Sdk(loads.back(), "onFullScreenInterstitialAdLoaded", sdk.NewAd(FakeMediationSdk::FuScAd));
            else
                Sdk(loads.back(), "onInsertAdLoaded", sdk.List({sdk.NewAd(FakeMediationSdk::PageAd)}));
        };
        loaded();
        EXPECT_TRUE(ads->IsPageAdsReady());
        ads->ShowPageAds();
        EXPECT_EQ(adapter->m_PageAdStatus, ZelAdsStatus::InRequest);
        // The video kind is shown by way of the activity's UI thread, the plain kind directly.
        EXPECT_EQ(sdk.Count("AdContext.runOnUiThread"), video ? 1 : 0);
        Sdk(sdk.shown.back(), video ? "onAdShown" : "onAdShow", JavaObject());
        Sdk(sdk.shown.back(), video ? "onAdClosed" : "onAdDismissed", JavaObject());
        EXPECT_EQ(shows, 1);
        EXPECT_EQ(closes, 1);
        // Unlike a rewarded video, a closed interstitial doesn't start the next load itself. It
        // waits in ShouldShow for the manager's pass.
        EXPECT_EQ(adapter->m_PageAdStatus, ZelAdsStatus::ShouldShow);
        EXPECT_TRUE(sdk.ads.back()->destroyed);
        // The manager's next pass starts within 0.05 s of the close.
        Frames(5);
        ASSERT_EQ(loads.size(), 2u);

        // A render failure closes without the close event and lengthens the interval.
        loaded();
        ads->ShowPageAds();
        if (video)
            Sdk(sdk.shown.back(), "onAdRenderFail", JavaObject(), 5, "bad creative");
        else
            Sdk(sdk.shown.back(), "onAdRenderFail", 5, "bad creative");
        // Still the one close from before, although the ad was dropped and the status is back at
        // ShouldShow.
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(adapter->m_PageAdStatus, ZelAdsStatus::ShouldShow);
        EXPECT_EQ(ZelEvents::PageAdsFailedTimeLimit, 18);

        // A load with nothing in it is a failure of its kind.
        Seconds(16);
        ASSERT_EQ(loads.size(), 3u);
        LogCapture log;
        if (video)
            Sdk(loads.back(), "onFullScreenInterstitialAdLoaded", JavaObject());
        else
            Sdk(loads.back(), "onInsertAdLoaded", sdk.List({}));
        // An answer of success without an ad is treated like a load error and adds 3 s again, 18
        // to 21.
        EXPECT_EQ(adapter->m_PageAdStatus, ZelAdsStatus::LoadFailed);
        EXPECT_EQ(ZelEvents::PageAdsFailedTimeLimit, 21);
        EXPECT_TRUE(log.Contains(video ? "onFullScreenInterstitialAdLoaded : InterstitialVideo 加载失败  "
                                       : "Interstitial广告列表为空"));
        // The handlers refer to variables of this loop round, so they have to go before the next
        // round begins.
        ZelEvents::pageAdsCloseEvent.Remove(this, &closes);
        ZelEvents::PageAdsShowedEvent.Remove(this, &shows);
    }
}

TEST_F(UnionAdsTest, BannerIsReplacedByEachRequestAndReportsItsOutcomes) {
    Started();
    std::vector<std::string> events;
    // All five events write into one list, so their order relative to each other is checked as
    // well as their number.
    auto hear = [&](ZelEvents::SignalEvent& pEvent, const char* pName) {
        pEvent.Add(this, pName, [&events, pName] { events.push_back(pName); });
    };
    hear(ZelEvents::BannerShowEvent, "show");
    hear(ZelEvents::BannerFailedEvent, "failed");
    hear(ZelEvents::BannerClosedEvent, "closed");
    hear(ZelEvents::BannerClickEvent, "click");
    hear(ZelEvents::BannerNotInitEvent, "notinit");

    ads->ShowBanner();
    ASSERT_EQ(sdk.bannerLoads.size(), 1u);
    EXPECT_EQ(sdk.Count("MMAdConfig.setBannerContainer"), 1);
    const JavaObject first = sdk.NewAd(FakeMediationSdk::BannerAd);
    // The banner is shown as soon as its load answers; no second request is needed.
    Sdk(sdk.bannerLoads.back(), "onBannerAdLoaded", sdk.List({first}));
    EXPECT_TRUE(adapter->mBannerAd == first);
    EXPECT_EQ(sdk.Count("MMBannerAd.show"), 1);

    // The next request throws the shown banner away first; an empty answer fails and shows nothing.
    ads->ShowBanner();
    // Destroyed at the time of the request, before it is known whether the new load will bring a
    // replacement.
    EXPECT_TRUE(sdk.ads[0]->destroyed);
    Sdk(sdk.bannerLoads.back(), "onBannerAdLoaded", sdk.List({}));
    EXPECT_FALSE(adapter->mBannerAd);

    ads->ShowBanner();
    const JavaObject second = sdk.NewAd(FakeMediationSdk::BannerAd);
    Sdk(sdk.bannerLoads.back(), "onBannerAdLoaded", sdk.List({second}));
    Sdk(sdk.shown.back(), "onAdClicked");
    // While BannerAdEnable is off nothing is loaded and the banner on screen stays.
    ZelEvents::BannerAdEnable = false;
    // Reported as the not-initialised event, although the SDK is running.
    ads->ShowBanner();
    EXPECT_TRUE(adapter->mBannerAd == second);
    // The switch is global, so it must be on again for the requests below and for later tests.
    ZelEvents::BannerAdEnable = true;
    // A dismissal by the SDK destroys the banner and reports the close, whereas replacing it by a
    // new request reports no close.
    Sdk(sdk.shown.back(), "onAdDismissed");
    EXPECT_FALSE(adapter->mBannerAd);
    EXPECT_TRUE(sdk.ads[1]->destroyed);
    ads->ShowBanner();
    Sdk(sdk.bannerLoads.back(), "onBannerAdLoadError", "no fill");
    // A late answer to a load that is over shows nothing.
    Sdk(sdk.bannerLoads[0], "onBannerAdLoaded", sdk.List({sdk.NewAd(FakeMediationSdk::BannerAd)}));
    EXPECT_FALSE(adapter->mBannerAd);
    // The late banner is destroyed rather than kept, and it leaves no event behind.
    EXPECT_TRUE(sdk.ads.back()->destroyed);

    // In order: the first banner, the empty answer, the second banner, its click, the request
    // while switched off, the dismissal and the load error.
    EXPECT_EQ(events, (std::vector<std::string>{"show", "failed", "show", "click", "notinit", "closed", "failed"}));
    // The handlers write into the local list, so they are removed before it goes out of scope.
    for (auto* e : {&ZelEvents::BannerShowEvent, &ZelEvents::BannerFailedEvent, &ZelEvents::BannerClosedEvent,
                    &ZelEvents::BannerClickEvent, &ZelEvents::BannerNotInitEvent})
        for (const char* n : {"show", "failed", "closed", "click", "notinit"}) e->Remove(this, n);
}

}  // namespace
