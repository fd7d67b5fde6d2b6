// The analytics events each place of the game sends, driven through the running game scene
// with a recording back-end in place of the real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeMediationSdk.h"
#include "ads/RecordingAnalysis.h"
#include "ads/UnionAdsControl.h"
#include "ads/ZelAdsBtnRv.h"
#include "ads/ZelAdsManager.h"
#include "ads/ZelAnalysisManager.h"
#include "app/GameEvents.h"
#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "data/GameUnlockTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/TextAssets.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "game/GameManager.h"
#include "game/GameResources.h"
#include "game/GameResultTemplates.h"
#include "game/GameScene.h"
#include "media/GameShakeToogleBtn.h"
#include "media/ZelAudioToggleBtn.h"
#include "support/AdsFixture.h"
#include "support/GameFixture.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelCurrencyBarControl.h"
#include "ui/ZelWidgetTemplates.h"

namespace {

using Calls = std::vector<std::string>;

// Puts one recording back-end behind the real analysis manager before the game scene loads, so the
// record also holds what the scene sends while it starts. Tests compare the whole record, which
// means an extra event fails them as surely as a missing one.
class GameEventPlacesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        RecordingAnalysis::Calls.clear();
        // The recorder keeps its default name, which is the "rec" at the head of the expected
        // lines.
        engine::Resources::RegisterTemplate("DefaultAnalysisPrefab", [](engine::Transform* pParent) {
            engine::GameObject* go = engine::GameObject::Create("Recorder", pParent);
            go->AddComponent<RecordingAnalysis>();
            return go;
        });
        engine::GameObject* service = engine::GameObject::Create("ZelServiceObject");
        // Keeps the service object, and the analysis manager on it, through the scene load in
        // StartGameScene.
        service->DontDestroyOnLoad();
        service->AddComponent<ZelAnalysisManager>()->InitService();
        // Drops the recorder's own start-up line, so that tests see only what the game sends.
        RecordingAnalysis::Calls.clear();
    }
    void TearDown() override {
        RecordingAnalysis::Calls.clear();
        GameFixture::TearDown();
    }
    // The game scene on level 4 of a two-level table, with 30 coins, session 3 and 2 minutes.
    void StartGameScene() {
        GameData& data = GameData::Instance();
        data.LevelGld_1_100.Init("settings", "Unlock Ball Price,100\nCoin Gain Per Level,12\n");
        data.InitSkinData();
        // Level 4 is where the tests start, and level 5 is where a skip or a selection leads. Old
        // rows are cleared first, so each level has exactly these two.
        for (int level = 4; level <= 5; ++level) {
            auto& rows = data.AllLevelDic[level];
            rows.clear();
            rows.push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{std::to_string(level), "1", "2"}));
            rows.push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{std::to_string(level), "2", "1"}));
        }
        data.m_MaxLevel = 5;
        data.SetCurLevel(4);
        // AddCoins takes a difference, so this reaches 30 from any balance: with 12 coins it adds
        // 18, with 50 it takes 20 away.
        data.AddCoins(30 - data.CurCoins());
        data.SetTotalTime(2);
        data.SetSessionNum(3);
        GameData::PlayedTime = 1;
        // Resources, templates and the scene itself have to be registered before the load below
        // builds the scene.
        RegisterGameResources();
        RegisterWidgetTemplates();
        RegisterUnlockTemplates();
        RegisterResultTemplates();
        RegisterGameScene();
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        // After two frames the scene has started and its login events are in the record.
        Frames(2);
    }
};

TEST_F(GameEventPlacesTest, LevelControllerSendsTheSessionAndButtonEventsAndNamesTheBoardsPlace) {
    StartGameScene();
    // The number is read back instead of written as 3, so the test also holds if the scene start
    // changes it.
    const std::string session = std::to_string(GameData::Instance().SessionNum());
    // The time, coin and played values are those set in StartGameScene.
    EXPECT_EQ(RecordingAnalysis::Calls, (Calls{"rec SendEventByValue GameLogin \"SessionNum_" + session + "\" log=0",
                                               "rec SendEventByValue GameLogin \"TotalTime_2\" log=0",
                                               "rec SendEventByValue GameLogin \"Coin_30\" log=0",
                                               "rec SendEventByValue GameLogin \"PlayedTime_1\" log=0"}));
    EXPECT_EQ(ZelAnalysisManager::Instance->CurFullScreenAdPlace, "Level_4");

    struct Case {
        const char* button;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"SettingBtn", {"rec SendEvent Main_SettingBtn_Clicked log=0"}},
        // Level 4 is past the ad-free levels: the reset is followed by an interstitial, whose
        // place events name the board.
        {"ResetBtn",
         {"rec SendEvent Main_ResetBtn_Clicked log=0",
          "rec SendEventByDic FullScreenAds {\"Main_ResetBtn\":\"Level_4\"} log=0",
          "rec SendEventByDic FullScreenAds {\"Play\":\"Level_4\"} log=0"}},
        // In the same frame the interstitial gap has not passed: no second interstitial.
        {"SettingResetBtn", {"rec SendEvent Setting_ResetBtn_Clicked log=0"}},
        {"SelectLevelBtn", {}},
        {"UnlockBallBtn", {}},
        {"SomeOtherBtn", {}},
    };
    // The cases share one scene and no frame passes between them. Their order matters: the first
    // reset plays the interstitial and so leaves none for the second. A name with an empty list
    // must send nothing at all.
    for (const Case& c : cases) {
        RecordingAnalysis::Calls.clear();
        ZelEvents::uiButtonClickEvent.Invoke(c.button);
        EXPECT_EQ(RecordingAnalysis::Calls, c.calls) << c.button;
    }

    RecordingAnalysis::Calls.clear();
    // Choosing a level also renames the place, so interstitials from here on report the new board.
    GameEvents::SelectLevelAc.Invoke(5);
    EXPECT_EQ(ZelAnalysisManager::Instance->CurFullScreenAdPlace, "Level_5");

    // The logout events read the balance when they are sent: 30 coins from the start plus these 12
    // make Coin_42.
    GameData::Instance().AddCoins(12);
    engine::World::Get().BroadcastApplicationQuit();
    EXPECT_EQ(RecordingAnalysis::Calls, (Calls{"rec SendEventByValue GameLogout \"SessionNum_" + session + "\" log=0",
                                               "rec SendEventByValue GameLogout \"TotalTime_2\" log=0",
                                               "rec SendEventByValue GameLogout \"Coin_42\" log=0",
                                               "rec SendEventByValue GameLogout \"PlayedTime_1\" log=0"}));
}

TEST_F(GameEventPlacesTest, LevelFinishedSendsFourPairsUnderTheLevelsKey) {
    StartGameScene();
    GameData& data = GameData::Instance();
    // Played time is reported in whole seconds rounded to the nearest: 95.6 becomes 96 here, and
    // 42.2 becomes 42 in the ad test below.
    data.LevelPlayedTime = 95.6f;
    data.LevelPlayedStep = 42;
    RecordingAnalysis::Calls.clear();
    // The argument picks the reason, false for Played and true for Rv. The level does not advance
    // between the two calls, so both report Level_4.
    GameManager::Instance->SendLevelFinished(false);
    GameManager::Instance->SendLevelFinished(true);
    const std::string session = std::to_string(data.SessionNum());
    Calls expected;
    // Each value goes out as an event of its own, with the reason last: 2 calls by 4 values make 8
    // lines.
    for (const char* reason : {"Played", "Rv"})
        for (const std::string& value : {"SessionNum_" + session, std::string("UsedTime_96"), std::string("StepNum_42"),
                                        std::string("Reason_") + reason})
            expected.push_back("rec SendEventByDic LevelFinished {\"Level_4\":\"" + value + "\"} log=0");
    EXPECT_EQ(RecordingAnalysis::Calls, expected);
}

TEST_F(GameEventPlacesTest, CurrencyBarCountsSavedGemSpendsOnly) {
    auto* bar = engine::GameObject::CreateUI("GemBar")->AddComponent<ZelCurrencyBarControl>();
    bar->SelfName = "GemBar";
    bar->CurrencyName = "Gem";
    struct Case {
        float amount;
        bool save;
        std::vector<std::string> calls;
    };
    // Count numbers the spends, not the gems. The first saved spend of 5 sends 1; the unsaved one
    // neither sends nor counts, so the saved spend of 1 after it sends 2. The cases build on each
    // other and must stay in this order.
    const Case cases[] = {
        {50, true, {}},
        {-5, true, {"rec SendEventByDic spend_diamond {\"Count\":\"1\"} log=0"}},
        {-5, false, {}},
        {-1, true, {"rec SendEventByDic spend_diamond {\"Count\":\"2\"} log=0"}},
    };
    for (const Case& c : cases) {
        RecordingAnalysis::Calls.clear();
        bar->AddValue(c.amount, c.save, 0);
        EXPECT_EQ(RecordingAnalysis::Calls, c.calls) << c.amount << (c.save ? " saved" : " not saved");
    }
    auto* gold = engine::GameObject::CreateUI("GoldBar")->AddComponent<ZelCurrencyBarControl>();
    gold->CurrencyName = "Gold";
    RecordingAnalysis::Calls.clear();
    // A saved spend of the same size on a bar whose currency is not Gem sends nothing.
    gold->AddValue(-5, true, 0);
    EXPECT_TRUE(RecordingAnalysis::Calls.empty());
}

TEST_F(GameEventPlacesTest, SwitchesReportTheirClicksAndTheLookTheyShowAfterIt) {
    auto* vibration = engine::GameObject::CreateUI("ShakeBtn")->AddComponent<GameShakeToogleBtn>();
    engine::GameObject* soundOn = engine::GameObject::CreateUI("On");
    engine::GameObject* soundOff = engine::GameObject::CreateUI("Off");
    auto* sound = engine::GameObject::CreateUI("SoundBtn")->AddComponent<ZelAudioToggleBtn>();
    sound->selfLayer = SoundLayer::Main;
    // Both looks are assigned before the first frame, in which the switch shows the one that fits
    // its setting.
    sound->enableUi = soundOn;
    sound->disableUi = soundOff;
    Frames(1);
    // The starting look depends on the current sound setting, so it is read instead of assumed.
    const bool startsOn = soundOn->activeSelf();
    RecordingAnalysis::Calls.clear();
    vibration->OnBtnClickEvent();
    sound->OnBtnClickEvent();
    sound->OnBtnClickEvent();
    // The event names the state after the click: a switch that starts on reports "off" first and
    // then "on".
    const std::string first = startsOn ? "off" : "on", second = startsOn ? "on" : "off";
    EXPECT_EQ(RecordingAnalysis::Calls,
              (Calls{"rec SendEvent Setting_VibrateBtn_Clicked log=0",
                     "rec SendEventByDic Setting_popup_sound {\"Action\":\"" + first + "\"} log=0",
                     "rec SendEventByDic Setting_popup_sound {\"Action\":\"" + second + "\"} log=0"}));
}

TEST_F(GameEventPlacesTest, ARewardedVideoButtonNamesTheVideosPlaceOnEveryClick) {
    struct Case {
        std::string analysisKey;
        std::string place;
    };
    // A button without a place name clears the place, so the videos after it report none.
    const Case cases[] = {{"ShopRv", "ShopRv"}, {"", ""}, {"ResultMulti", "ResultMulti"}};
    // The empty case follows a named one, so an empty place afterwards proves that it was cleared
    // and not just never set.
    for (const Case& c : cases) {
        auto* button = engine::GameObject::CreateUI("VideoBtn")->AddComponent<ZelAdsBtnRv>();
        button->AnalysisKey = c.analysisKey;
        // With the tip off, a click that finds no video makes no request, which leaves the place
        // and the click event as the things to check.
        button->ClickFailedTip = false;
        RecordingAnalysis::Calls.clear();
        button->OnBtnClickEvent();
        EXPECT_EQ(ZelAnalysisManager::Instance->CurRvAdPlace, c.place);
        EXPECT_EQ(RecordingAnalysis::Calls,
                  (Calls{"rec SendEventByDic RewardVideoAds {\"RvBtnClicked\":\"" + c.place + "\"} log=0"}))
            << "'" << c.analysisKey << "'";
    }
}

// The ad places of the game scene on a scripted ad-mediation SDK behind the real ad adapter:
// the test plays the SDK's part (loads, shows, clicks, closes) and the game reports each step.
TEST_F(GameEventPlacesTest, AdsReportEveryStepUnderThePlaceOfTheirBannerButtonOrBoard) {
    // Being declared first, this is destroyed last, so the saved flags are written back after the
    // cleanup below has unloaded the overlaid settings.
    AdSwitches switches;
    TempDir overlay;
    FakeMediationSdk sdk;
    // Selects the platform whose entry the second file describes. There the fullScreen id is empty
    // and pageAds has one; the interstitial further down is served through pageLoads.
    overlay.Write("GlobalSettingData.json", R"({"allPlatformItems": [{"curPlatform": "XiaoMi", "isSelected": true}]})");
    overlay.Write("appInfo.json", R"({"XiaoMi": {"chanelIds": [{"id": "ch_a", "weight": 100}], "UnionAd": [
        {"chanelId": "ch_a", "appId": "app-1", "appKey": "k", "appName": "BallSort", "banner": "b-1", "rv": "rv-1",
         "pageAds": "p-1", "fullScreen": "", "feedAds": "f-1", "splashAds": "s-1"}]}})");
    engine::TextAssets::SetOverlayRoot(overlay.path());
    // The stored channel matches the chanelId of the ad entry above.
    engine::Prefs::SetString(GlobalSettingData::ChanelIdKey, "ch_a");
    // Comes after the overlay and the stored channel are in place, so the settings are read anew
    // from them.
    GlobalSettingData::Unload();
    // A destructor also runs when an ASSERT leaves the test early. As the last of these locals it
    // is the first to go, so the overlay root is reset while the overlay directory still exists.
    struct Cleanup {
        ~Cleanup() {
            engine::TextAssets::SetOverlayRoot("");
            GlobalSettingData::Unload();
        }
    } cleanup;

    engine::GameObject* service = engine::GameObject::Find("ZelServiceObject");
    ASSERT_TRUE(service);
    // The adapter has to be under the service object before the manager is initialised, as the
    // fake provider is in the button tests.
    engine::GameObject::Create("UnionAdsControl", service->transform())->AddComponent<UnionAdsControl>();
    service->AddComponent<ZelAdsManager>()->InitService();
    Frames(1);
    // A kept listener proves that the adapter has called the SDK's init; the success answer has to
    // come from the test.
    ASSERT_TRUE(sdk.initListener);
    sdk.initListener->Call("onSuccess");
    // At 60 frames a second this leaves a little over five seconds between the SDK's success and
    // the start of the scene.
    Frames(310);
    // The SDK calls pListener.pMethod(args) from its thread; the game hears it on a later frame.
    auto answer = [&](const std::shared_ptr<engine::JavaProxy>& pListener, const std::string& pMethod,
                      auto&&... pArgs) {
        // An ASSERT in a lambda leaves only the lambda: a missing listener is reported and not
        // called, and the test goes on.
        ASSERT_TRUE(pListener) << pMethod;
        pListener->Call(pMethod, pArgs...);
        Frames(2);
    };
    // Clears the record, acts and compares the whole of it, so an unexpected event fails the step
    // and an empty list demands silence.
    auto step = [&](const std::string& pWhat, const std::function<void()>& pAct, const Calls& pExpected) {
        RecordingAnalysis::Calls.clear();
        pAct();
        EXPECT_EQ(RecordingAnalysis::Calls, pExpected) << pWhat;
    };
    // Builds the line for a single pair: BannerAds, Loaded, Loaded gives rec SendEventByDic
    // BannerAds {"Loaded":"Loaded"} log=0.
    auto dic = [](const std::string& pEvent, const std::string& pKey, const std::string& pValue) {
        return "rec SendEventByDic " + pEvent + " {\"" + pKey + "\":\"" + pValue + "\"} log=0";
    };

    // Level 4 is beyond the ad-free levels: the scene start asks for the banner under the
    // first ad level's place, and the auto banner joins in.
    RecordingAnalysis::Calls.clear();
    StartGameScene();
    Frames(30);
    // Four login events and one banner request: although scene start and auto banner both ask, a
    // single request is reported. The check also protects the back() below.
    ASSERT_EQ(RecordingAnalysis::Calls.size(), 5u);
    EXPECT_EQ(RecordingAnalysis::Calls.back(), dic("BannerAds", "Request", "Request"));
    EXPECT_EQ(ZelAnalysisManager::Instance->CurBannerAdPlace, "Level_2");
    ASSERT_FALSE(sdk.bannerLoads.empty());

    // A loaded banner is reported by both of its listeners, the level controller and the auto banner.
    const engine::JavaObject bannerAd = sdk.NewAd(FakeMediationSdk::BannerAd);
    step("banner loaded", [&] { answer(sdk.bannerLoads.back(), "onBannerAdLoaded", sdk.List({bannerAd})); },
         {dic("BannerAds", "Loaded", "Loaded"), dic("BannerAds", "Loaded", "Loaded")});
    // Loading the banner led the adapter to show it, which put its listener in shown. It is kept
    // here because later ads add theirs behind it.
    const auto banner = sdk.shown.back();
    step("banner clicked", [&] { answer(banner, "onAdClicked"); },
         {dic("BannerAds", "Cliked", "Clicked"), dic("BannerAds", "Cliked", "Clicked")});
    // Unlike load and click, the close is reported once. It carries the place set by the request,
    // Level_2, although the board is level 4.
    step("banner closed", [&] { answer(banner, "onAdDismissed"); }, {dic("Banner_closed", "Position", "Level_2")});

    // The skip button names its place on the click; the video's steps carry it.
    ASSERT_FALSE(sdk.rvLoads.empty());
    // The video has to be loaded before the click, so that the button finds it ready and plays it.
    answer(sdk.rvLoads.back(), "onRewardVideoAdLoaded", sdk.NewAd(FakeMediationSdk::RvAd));
    ASSERT_TRUE(GameManager::Instance->RvSkipBtn);
    step("skip clicked", [&] { GameManager::Instance->RvSkipBtn->OnButtonClick(); },
         {dic("RewardVideoAds", "RvBtnClicked", "RvSkipBtn")});
    // The click has already handed the video's listener to the SDK, so the newest entry in shown
    // is the video's and no longer the banner's.
    const auto video = sdk.shown.back();
    step("video shown", [&] { answer(video, "onAdShown", engine::JavaObject()); },
         {dic("RewardVideoAds", "Showed", "RvSkipBtn")});
    step("video clicked", [&] { answer(video, "onAdClicked", engine::JavaObject()); },
         {dic("RewardVideoAds", "Cliked", "RvSkipBtn")});
    // The reward alone does not settle the outcome; the skip and its events are expected when the
    // video closes. The record is cleared in between, so what this call sends is not compared.
    answer(video, "onAdReward", engine::JavaObject(), engine::JavaObject());
    // The outcome is reported beside the skip it grants; the two listeners' order is not fixed.
    Calls skipped{dic("RewardVideoAds", "Rewarded", "RvSkipBtn")};
    for (const std::string& value : {"SessionNum_" + std::to_string(GameData::Instance().SessionNum()),
                                     std::string("UsedTime_42"), std::string("StepNum_0"), std::string("Reason_Rv")})
        skipped.push_back(dic("LevelFinished", "Level_4", value));
    // Set just before the close, so that the frames passed so far do not count. Even if the two
    // frames inside answer add about 0.03 s, the time still rounds to 42.
    GameData::Instance().LevelPlayedTime = 42.2f;
    RecordingAnalysis::Calls.clear();
    answer(video, "onAdClosed", engine::JavaObject());
    Calls got = RecordingAnalysis::Calls;
    // Sorting both sides ignores the order but still notices a missing, extra or repeated event.
    std::sort(got.begin(), got.end());
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(got, skipped) << "video closed after its reward";
    EXPECT_EQ(GameManager::Instance->CurPlayLevel, 5) << "the skipped level's board is replaced at once";

    // The reset's interstitial names the board it interrupts: the level 5 the skip led to.
    ASSERT_FALSE(sdk.pageLoads.empty());
    // Interstitials, like banners, arrive as a list, while the video above came as a single ad.
    // With one loaded, the reset can show it at once.
    answer(sdk.pageLoads.back(), "onInsertAdLoaded", sdk.List({sdk.NewAd(FakeMediationSdk::PageAd)}));
    step("reset", [&] { ZelEvents::uiButtonClickEvent.Invoke("ResetBtn"); },
         {"rec SendEvent Main_ResetBtn_Clicked log=0", dic("FullScreenAds", "Main_ResetBtn", "Level_5"),
          dic("FullScreenAds", "Play", "Level_5")});
    // The reset has shown the page, so its listener is now the last one; the answers below go to
    // it.
    const auto page = sdk.shown.back();
    step("interstitial shown", [&] { answer(page, "onAdShow", engine::JavaObject()); },
         {dic("FullScreenAds", "Showed", "Level_5")});
    step("interstitial clicked", [&] { answer(page, "onAdClicked", engine::JavaObject()); },
         {dic("FullScreenAds", "Clicked", "Level_5")});
    // Closing a plain interstitial sends no event, which the empty list checks.
    step("interstitial closed", [&] { answer(page, "onAdDismissed", engine::JavaObject()); }, {});
}

}  // namespace
