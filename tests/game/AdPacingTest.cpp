/*
 * Checks when the game scene asks its ad provider for page ads, full-screen ads, banners and
 * videos, depending on level, platform and what the player has just done. Play builds the service
 * object with a fake provider, sets the level and loads the scene; the tests then fire ZelEvents
 * and read the provider's call counts or the controller's fields. Platform is called before Play,
 * so that the scene starts under the chosen settings. The GameData singleton and the settings
 * overlay outlive a test, so the fixture resets them at both ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/ZelAdsBtnRv.h"
#include "ads/ZelAdsManager.h"
#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/TextAssets.h"
#include "game/GameManager.h"
#include "game/GameResources.h"
#include "game/GameResultPopup.h"
#include "game/GameScene.h"
#include "support/AdsFixture.h"
#include "support/GameFixture.h"

namespace {

// The game scene with every level random, above a service object whose ad manager drives one
// fake provider (interstitials ready), on the packaged platform or one laid over it.
class AdPacingTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // A highest level of 0 puts every level beyond the tables, which is what makes them all
        // random.
        GameData::Instance().m_MaxLevel = 0;
        GameData::Instance().HaveWatchedRv = false;
        RegisterGameResources();
        RegisterGameScene();
        GlobalSettingData::Unload();
    }
    void TearDown() override {
        // The overlay goes before the settings are unloaded, so the next load reads the packaged
        // file again.
        engine::TextAssets::SetOverlayRoot("");
        GlobalSettingData::Unload();
        GameData::Instance().HaveWatchedRv = false;
        GameFixture::TearDown();
    }
    void Platform(const std::string& pName) {
        // The file is written and laid over first; unloading last makes the next read of the
        // settings find it.
        m_Overlay.Write("GlobalSettingData.json",
                        R"({"allPlatformItems": [{"curPlatform": ")" + pName + R"(", "isSelected": true}]})");
        engine::TextAssets::SetOverlayRoot(m_Overlay.path());
        GlobalSettingData::Unload();
    }
    GameManager* Play(int pLevel) {
        engine::GameObject* service = engine::GameObject::Create("ZelServiceObject");
        // Loading the scene below would otherwise destroy this object, leaving provider and ads
        // dangling.
        service->DontDestroyOnLoad();
        // The provider is in place and ready before InitService runs.
        provider = engine::GameObject::Create("Provider", service->transform())->AddComponent<FakeAdProvider>();
        provider->pageReady = true;
        ads = service->AddComponent<ZelAdsManager>();
        ads->InitService();
        GameData::Instance().SetCurLevel(pLevel);
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        Frames(10);
        return GameManager::Instance;
    }
    // Rounds to the nearest whole frame at 60 a second: 4.8 s is 288 frames, 0.4 s is 24.
    void Seconds(float pSeconds) { Frames(static_cast<int>(pSeconds * 60.0f + 0.5f)); }

    // A member, so the folder still exists when TearDown takes the overlay away.
    TempDir m_Overlay;
    AdSwitches switches;
    // Both pointers are borrowed from the object tree: null until Play, and replaced by each
    // further Play.
    FakeAdProvider* provider = nullptr;
    ZelAdsManager* ads = nullptr;
};

TEST_F(AdPacingTest, WhichMomentShowsWhichAdOnWhichPlatform) {
    struct Case {
        const char* name;
        const char* platform;
        int level;
        bool watchedRv;
        bool fullScreenReady;
        int resets;
        int pageAds, fullScreenAds;
    };
    const Case cases[] = {
        {"level 2 never", "XiaoMi", 2, false, false, 1, 0, 0},
        {"level 3 reset", "XiaoMi", 3, false, false, 1, 1, 0},
        {"two resets in one frame", "XiaoMi", 3, false, false, 2, 1, 0},
        {"after a watched video", "XiaoMi", 3, true, false, 1, 0, 0},
        {"Oppo", "Oppo", 5, false, false, 1, 1, 0},
        {"Vivo", "Vivo", 5, false, false, 1, 1, 0},
        {"other platform without a video", "GooglePlay", 3, false, false, 1, 0, 0},
        {"other platform with a video", "GooglePlay", 3, false, true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row restarts the game and gets a new provider, so its counts start from zero.
        Restart();
        Platform(c.platform);
        GameManager* game = Play(c.level);
        ASSERT_TRUE(game);
        EXPECT_TRUE(ads->EnableFullScreenAd);
        // Readiness and the watched flag are set once the scene has started, so the reset handler
        // sees exactly the row's values.
        provider->fuScReady = c.fullScreenReady;
        GameData::Instance().HaveWatchedRv = c.watchedRv;
        // No frame runs between the clicks, so the second finds the gap just restarted by the
        // first and must not bring another ad.
        for (int i = 0; i < c.resets; ++i) ZelEvents::uiButtonClickEvent.Invoke("ResetBtn");
        EXPECT_EQ(provider->Count("ShowPageAds"), c.pageAds);
        EXPECT_EQ(provider->Count("ShowFuScAds"), c.fullScreenAds);
        // The gap starts again only when an ad was asked for.
        if (c.pageAds + c.fullScreenAds == 0 && c.level > game->m_AdEnableLevel && !c.watchedRv) {
            // No frame has run since the clicks, so a gap restarted by mistake would still read
            // about zero here.
            EXPECT_GT(game->FuScAdsTime, 0.1f);
        }
    }
}

TEST_F(AdPacingTest, SceneStartEnablesAdsBeyondTheAdLevel) {
    struct Case {
        int level;
        bool banner;
    };
    // Levels 2 and 3 sit on either side of the threshold. Full-screen ads are enabled at every
    // level here; only banners and videos wait.
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{12, true}}) {
        SCOPED_TRACE(c.level);
        Restart();
        GameManager* game = Play(c.level);
        EXPECT_TRUE(ads->EnableFullScreenAd);
        EXPECT_EQ(ads->EnableRv, c.banner);
        EXPECT_EQ(provider->Count("ShowBanner"), c.banner ? 1 : 0);
        // This status is expected on levels 1 and 2 as well, where the provider was never asked
        // for a banner.
        EXPECT_EQ(game->m_BannerStatus, ZelAdsStatus::InRequest);
        // The auto banner runs only once banners have begun.
        ASSERT_TRUE(game->AutoBanner);
        EXPECT_EQ(game->AutoBanner->activeSelf(), c.banner);
    }
}

TEST_F(AdPacingTest, AFailedBannerIsAskedAgainFiveSecondsLater) {
    GameManager* game = Play(3);
    // The controller's own retries only; the auto banner has tests of its own.
    game->AutoBanner->SetActive(false);
    ASSERT_EQ(provider->Count("ShowBanner"), 1);
    // Checks at 4.8 s and 5.2 s after each failure bracket the five-second wait. For attempt 2 the
    // count is still 1 at the first check and 2 at the second.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        ZelEvents::BannerFailedEvent.Invoke();
        Seconds(4.8f);
        EXPECT_EQ(provider->Count("ShowBanner"), attempt - 1);
        Seconds(0.4f);
        EXPECT_EQ(provider->Count("ShowBanner"), attempt);
    }
    // A banner that loads stays; nothing more is asked.
    ZelEvents::BannerShowEvent.Invoke();
    EXPECT_EQ(game->m_BannerStatus, ZelAdsStatus::Loaded);
    Seconds(20);
    EXPECT_EQ(provider->Count("ShowBanner"), 3);
    // A banner that is not initialised is asked for again after the same wait, even though one had
    // loaded before.
    ZelEvents::BannerNotInitEvent.Invoke();
    Seconds(5.2f);
    EXPECT_EQ(provider->Count("ShowBanner"), 4);
}

TEST_F(AdPacingTest, SkipButtonVideoFinishesTheLevelWithoutResultOrCoins) {
    GameManager* game = Play(7);
    GameData& data = GameData::Instance();
    const int coins = data.CurCoins();
    auto* skip = dynamic_cast<ZelAdsBtnRv*>(game->RvSkipBtn);
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->RvKey, "RvSkipBtn");
    // Not rewarded: nothing happens.
    ZelEvents::rewardVideoResultEvent.Invoke(AdsItemData("RvSkipBtn", 1), false);
    EXPECT_EQ(data.CurLevel(), 7);
    // Another button's outcome is not the skip button's.
    ZelEvents::rewardVideoResultEvent.Invoke(AdsItemData("ResultMultiCoin", 1), true);
    EXPECT_EQ(data.CurLevel(), 7);
    ZelEvents::rewardVideoResultEvent.Invoke(AdsItemData("RvSkipBtn", 1), true);
    EXPECT_EQ(data.CurLevel(), 8);
    EXPECT_EQ(game->CurPlayLevel, 8);
    // Gives a result popup or a coin reward time to turn up before the checks that neither did.
    Seconds(3);
    EXPECT_FALSE(engine::GameObject::Find(GameResultPopup::TemplatePath));
    EXPECT_EQ(data.CurCoins(), coins);
    EXPECT_FALSE(game->IsShowingFinishEffect());
}

TEST_F(AdPacingTest, BottomButtonsStayAboveAShownBanner) {
    GameManager* game = Play(3);
    engine::RectTransform* skip = game->RvSkipBtn->gameObject()->rectTransform();
    const float down = skip->anchoredPosition().y;
    // The second event stands for a banner reporting itself again; one close must then bring the
    // button all the way back down.
    for (int i = 0; i < 2; ++i) ZelEvents::BannerShowEvent.Invoke();
    EXPECT_FLOAT_EQ(skip->anchoredPosition().y, down + GameManager::BannerStripHeight) << "lifted once";
    ZelEvents::BannerClosedEvent.Invoke();
    EXPECT_FLOAT_EQ(skip->anchoredPosition().y, down);
}

TEST_F(AdPacingTest, ReachingTheAdLevelEnablesVideos) {
    GameManager* game = Play(1);
    EXPECT_FALSE(ads->EnableRv);
    // Videos must come on as the level changes, without the test loading the scene again.
    game->MoveToNextLevel();
    EXPECT_TRUE(ads->EnableRv);
}

}  // namespace
