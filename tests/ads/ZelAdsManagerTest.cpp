/*
 * Drives the ad manager against fake providers and checks what it asks of them and what it reports
 * to the requester. A test builds the service object, sets switches on the manager or in
 * GlobalSettingData, then raises provider events or runs frames. Call counts on the providers and
 * the results gathered in AdResults are the evidence. Build adds to the provider list and never
 * empties it, so a test with several set-ups resets the world and clears the list before building
 * again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/ZelAdsManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "support/AdsFixture.h"
#include "support/EngineFixture.h"
#include "ui/ZelConfirmPopup.h"
#include "ui/ZelDialogManager.h"
#include "ui/ZelPopupTemplates.h"

namespace {

// The ad manager on a service object with one fake provider child (or none), set up.
class AdsManagerTest : public EngineFixture {
protected:
    // Build(2) makes Provider0 and Provider1 as children of the service object; Build(0) leaves
    // the manager without any. The providers are attached before InitService runs, because that
    // call takes no list and the tests expect it to have picked them up.
    void Build(int pProviders = 1) {
        engine::GameObject* service = engine::GameObject::Create("ZelServiceObject");
        for (int i = 0; i < pProviders; ++i)
            providers.push_back(engine::GameObject::Create("Provider" + std::to_string(i), service->transform())
                                    ->AddComponent<FakeAdProvider>());
        ads = service->AddComponent<ZelAdsManager>();
        ads->InitService();
    }
    // Runs frames until pSeconds of game time have passed.
    void Seconds(float pSeconds) { Frames(static_cast<int>(pSeconds * 60.0f + 0.5f)); }
    // Uses at() so that a call after Build(0) throws instead of reading past the end of an empty
    // vector.
    FakeAdProvider& provider() { return *providers.at(0); }

    AdSwitches switches;
    // Pointers into the world, in creation order. After a world reset they are stale, and without
    // a clear() provider() would still return the one from the previous set-up.
    std::vector<FakeAdProvider*> providers;
    ZelAdsManager* ads = nullptr;
};

// Banner, interstitial and full-screen ads keep a list with both providers, while rewarded video
// has a single slot. The counts are compared with exactly 1, so initialising a provider twice
// fails as well.
TEST_F(AdsManagerTest, SetUpInitialisesEveryKindOfTheFirstProviders) {
    Build(2);
    EXPECT_EQ(ZelAdsManager::Instance, ads);
    EXPECT_EQ(ads->curBanners.size(), 2u);
    EXPECT_EQ(ads->curPageAds.size(), 2u);
    EXPECT_EQ(ads->m_CurFullScreenAds.size(), 2u);
    // Only the first rewarded-video provider is used.
    EXPECT_EQ(ads->curRvAds, providers[0]);
    EXPECT_EQ(providers[0]->Count("InitRvAds"), 1);
    EXPECT_EQ(providers[1]->Count("InitRvAds"), 0);
    for (FakeAdProvider* p : providers) {
        EXPECT_EQ(p->Count("InitBanner"), 1);
        EXPECT_EQ(p->Count("InitPageAds"), 1);
        EXPECT_EQ(p->Count("InitFuScAds"), 1);
    }
}

// EnableRv is decisive when off. When it is on, a debug build or an empty package is ready even
// without a provider, and otherwise the provider's own state decides.
TEST_F(AdsManagerTest, RewardedReadinessFollowsTheRulesInOrder) {
    struct Case {
        const char* name;
        bool enableRv, debug, empty, provider, providerReady, expected;
    };
    const Case cases[] = {
        {"off wins over everything", false, true, true, true, true, false},
        {"tester build without provider", true, true, false, false, false, true},
        {"empty package without provider", true, false, true, false, false, true},
        {"device without provider", true, false, false, false, false, false},
        {"device, provider not ready", true, false, false, true, false, false},
        {"device, provider ready", true, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World::Get().Reset();
        providers.clear();
        Build(c.provider ? 1 : 0);
        // The switches change after InitService has run, so IsRvReady has to use their values at
        // the time of the call.
        GlobalSettingData::Instance().isDebugMode = c.debug;
        GlobalSettingData::Instance().IsEmptyPackage = c.empty;
        ads->EnableRv = c.enableRv;
        // The rows without a provider must skip this, since provider() throws on an empty list.
        if (c.provider) provider().rvReady = c.providerReady;
        EXPECT_EQ(ads->IsRvReady(), c.expected);
    }
}

TEST_F(AdsManagerTest, RequestPassesFollowTheSharedIntervals) {
    Build();
    // Rewarded requests wait for EnableRv; interstitial passes run from the start.
    Seconds(3);
    EXPECT_EQ(provider().Count("RequestRvAds"), 0);
    EXPECT_EQ(provider().Count("RequestPageAds"), 1);
    ads->EnableRv = true;
    // Half a second after the switch no request has gone out yet; the first one falls in the next
    // 0.6 s, so the longer limit set in between already applies when that pass re-arms.
    Seconds(0.5f);
    EXPECT_EQ(provider().Count("RequestRvAds"), 0);
    // A failing provider has lengthened the interval: the pass re-arms with the longer one.
    ZelEvents::RvFailedTimeLimit = 21;
    Seconds(0.6f);
    EXPECT_EQ(provider().Count("RequestRvAds"), 1);
    // The first request came at most 0.6 s before this point. After 20 s more, at most 20.6 s have
    // passed, which is short of 21; the following 1.2 s bring it to at least 21.2 s. With the
    // usual 15 s a second request would already show here.
    Seconds(20);
    EXPECT_EQ(provider().Count("RequestRvAds"), 1);
    Seconds(1.2f);
    EXPECT_EQ(provider().Count("RequestRvAds"), 2);

    // Interstitial passes every 15 s; a close starts one almost at once.
    const int passes = provider().Count("RequestPageAds");
    // The close restarts the rhythm. Its pass comes within 0.1 s, so the next is due between 15.0
    // and 15.1 s after the close: not yet at 14.9 s, but done by 15.2 s.
    ZelEvents::pageAdsCloseEvent.Invoke();
    EXPECT_EQ(ZelEvents::PageAdsFailedTimeLimit, 15);
    Seconds(0.1f);
    EXPECT_EQ(provider().Count("RequestPageAds"), passes + 1);
    Seconds(14.8f);
    EXPECT_EQ(provider().Count("RequestPageAds"), passes + 1);
    Seconds(0.3f);
    EXPECT_EQ(provider().Count("RequestPageAds"), passes + 2);
}

TEST_F(AdsManagerTest, ReadinessIsAnnouncedOnlyWhenItChangesBetweenChecks) {
    Build();
    AdResults results;
    ads->EnableRv = true;
    Seconds(2);
    // Two seconds of checks with an unchanged state announce nothing, not even the initial "not
    // ready".
    EXPECT_EQ(results.rvRefreshes, 0);
    provider().rvReady = true;
    Seconds(1.1f);
    EXPECT_EQ(results.rvRefreshes, 1);
    Seconds(3);
    EXPECT_EQ(results.rvRefreshes, 1);
    // Ready, gone and back again between two checks: nothing to announce.
    Seconds(0.5f);
    provider().rvReady = false;
    // The provider is unready for two frames only. The half second run before this keeps the gap
    // away from the checks; a check landing inside it would see two changes and raise the count.
    Frames(2);
    provider().rvReady = true;
    Seconds(1.2f);
    EXPECT_EQ(results.rvRefreshes, 1);
}

// The reward and the close arrive as separate events in either order. A close without an outcome
// starts a grace period of about two seconds; a reward inside it still counts, and one after it
// must neither change the result nor add a second.
TEST_F(AdsManagerTest, EveryOutcomeOrderYieldsOneResultForTheRequester) {
    struct Case {
        const char* name;
        // Drives the provider after the show; pAt(seconds) runs frames.
        std::function<void(FakeAdProvider&, const std::function<void(float)>&)> act;
        bool rewarded;
        // Seconds from the close to the result, roughly.
        float latest;
    };
    const Case cases[] = {
        {"reward then close",
         [](FakeAdProvider& p, auto&) {
             p.rvResult.Invoke(true);
             p.rvClosed.Invoke();
         },
         true, 0.1f},
        {"no reward then close",
         [](FakeAdProvider& p, auto&) {
             p.rvResult.Invoke(false);
             p.rvClosed.Invoke();
         },
         false, 0.1f},
        {"close, then reward within the grace",
         [](FakeAdProvider& p, auto& pWait) {
             p.rvClosed.Invoke();
             pWait(1.0f);
             p.rvResult.Invoke(true);
         },
         true, 1.2f},
        {"close without any outcome", [](FakeAdProvider& p, auto&) { p.rvClosed.Invoke(); }, false, 2.2f},
        {"close, reward after the grace",
         [](FakeAdProvider& p, auto& pWait) {
             // The wait of 2.5 s outlasts the grace, so the unrewarded result is already out when
             // the reward arrives.
             p.rvClosed.Invoke();
             pWait(2.5f);
             p.rvResult.Invoke(true);
         },
         false, 2.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World::Get().Reset();
        providers.clear();
        Build();
        AdResults results;
        ads->EnableRv = true;
        provider().rvReady = true;
        // The key passed here has to come back in the result, which is how a requester recognises
        // its own answer.
        ads->ShowRewardVideo(AdsItemData("MultiBtn", 1));
        ASSERT_EQ(provider().Count("ShowRvAds"), 1);
        EXPECT_TRUE(results.rv.empty());
        // Taken before the close, but no frame runs in between, so it is also the frame of the
        // close. A limit of 1.2 s then allows 72 frames.
        const long long closedAt = engine::Time::frameCount();
        const int requests = provider().Count("RequestRvAds");
        c.act(provider(), [this](float s) { Seconds(s); });
        // Runs past the latest limit of 2.6 s, so that a surplus second result would be caught by
        // the size check.
        Seconds(4);
        ASSERT_EQ(results.rv.size(), 1u);
        EXPECT_EQ(results.rv[0].key, "MultiBtn");
        EXPECT_EQ(results.rv[0].rewarded, c.rewarded);
        EXPECT_LE(results.rv[0].frame - closedAt, static_cast<long long>(c.latest * 60));
        // Ready for the next video: the interval is back at 15 s and a request followed at once.
        EXPECT_EQ(ZelEvents::RvFailedTimeLimit, 15);
        // At least one more, not exactly one, because an ordinary interval pass may also fall into
        // these seconds.
        EXPECT_GE(provider().Count("RequestRvAds"), requests + 1);
    }
}

TEST_F(AdsManagerTest, RewardedRequestsWithoutAVideo) {
    Build();
    AdResults results;
    ads->EnableRv = true;
    // Not ready on a device: a new load, and no answer to the requester.
    ads->ShowRewardVideo(AdsItemData("Skip", 1));
    // No frame has run since EnableRv was set, so this request comes from the show call itself and
    // not from an interval pass.
    EXPECT_EQ(provider().Count("RequestRvAds"), 1);
    EXPECT_EQ(provider().Count("ShowRvAds"), 0);
    Seconds(3);
    EXPECT_TRUE(results.rv.empty());

    // An empty package grants at once, inside the call.
    GlobalSettingData::Instance().IsEmptyPackage = true;
    ads->ShowRewardVideo(AdsItemData("Skip", 1));
    ASSERT_EQ(results.rv.size(), 1u);
    EXPECT_TRUE(results.rv[0].rewarded);
    // Switched off again because an empty package would grant the next request even without a
    // provider.
    GlobalSettingData::Instance().IsEmptyPackage = false;

    // No provider at all: logged and not rewarded.
    engine::World::Get().Reset();
    providers.clear();
    Build(0);
    ads->EnableRv = true;
    LogCapture log;
    ads->ShowRewardVideo(AdsItemData("Skip", 1));
    ads->TryRequestRvAd();
    // The same AdResults keeps listening across the world reset, so entry 0 is the grant from the
    // empty package and entry 1 the refusal. TryRequestRvAd logs but adds no result.
    ASSERT_EQ(results.rv.size(), 2u);
    EXPECT_FALSE(results.rv[1].rewarded);
    EXPECT_TRUE(log.Contains("ShowRewardVideo 无广告平台配置!"));
    EXPECT_TRUE(log.Contains("TryRequestRvAd 无广告平台配置!"));
}

// With no provider, a debug build asks the tester instead. Yes is a click on YesBtn followed by
// closing; no is closing without a click.
TEST_F(AdsManagerTest, TesterBuildAnswersThroughTheYesNoPopup) {
    engine::GameObject* root = engine::GameObject::CreateUI("PopupRoot");
    root->rectTransform()->StretchFull();
    ZelDialogManager::CreateIn(root->transform());
    RegisterPopupTemplates();
    Build(0);
    GlobalSettingData::Instance().isDebugMode = true;
    ads->EnableRv = true;
    ASSERT_TRUE(ads->IsRvReady());
    AdResults results;
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        results.rv.clear();
        ads->ShowRewardVideo(AdsItemData("Gift", 1));
        // Gives the popup time to open before it is looked up by its template path.
        Seconds(1);
        auto* popup = engine::GameObject::Find(ZelConfirmPopup::TemplatePath);
        ASSERT_TRUE(popup);
        if (yes) popup->GetComponent<ZelConfirmPopup>()->ClickChildBtn("YesBtn");
        // Closes in both rounds. After a yes, this must not send a second, unrewarded answer.
        popup->GetComponent<ZelConfirmPopup>()->ClosePopup();
        Seconds(1);
        ASSERT_EQ(results.rv.size(), 1u);
        EXPECT_EQ(results.rv[0].key, "Gift");
        EXPECT_EQ(results.rv[0].rewarded, yes);
    }
}

TEST_F(AdsManagerTest, InterstitialAndFullScreenShows) {
    Build(3);
    // Only the middle provider is ready: the unready first is passed over, and the third is not
    // asked to show.
    providers[1]->pageReady = true;
    ads->ShowPageAds();
    EXPECT_EQ(providers[0]->Count("ShowPageAds"), 0);
    EXPECT_EQ(providers[1]->Count("ShowPageAds"), 1);
    EXPECT_EQ(providers[2]->Count("ShowPageAds"), 0);
    EXPECT_TRUE(ads->IsPlayingAds());
    ZelEvents::pageAdsCloseEvent.Invoke();
    EXPECT_FALSE(ads->IsPlayingAds());

    // A second full-screen request while one plays is ignored and keeps the first requester.
    AdResults results;
    ads->EnableFullScreenAd = true;
    providers[2]->fuScReady = true;
    ads->ShowFullScreenAds(AdsItemData("LevelChanged", 1));
    // Comes before any result or close of the first request, so the full-screen ad still counts as
    // playing.
    ads->ShowFullScreenAds(AdsItemData("Main_ResetBtn", 1));
    EXPECT_EQ(providers[2]->Count("ShowFuScAds"), 1);
    providers[2]->fuScResult.Invoke(true);
    providers[2]->fuScClosed.Invoke();
    Seconds(0.2f);
    ASSERT_EQ(results.fullScreen.size(), 1u);
    EXPECT_EQ(results.fullScreen[0].key, "LevelChanged");
    EXPECT_FALSE(ads->m_IsFuScAdsPlaying);
}

}  // namespace
