// The analytics events each place of the game sends, driven through the running game scene
// with a recording back-end in place of the real one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/RecordingAnalysis.h"
#include "ads/ZelAnalysisManager.h"
#include "app/GameEvents.h"
#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "data/GameUnlockTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "game/GameManager.h"
#include "game/GameResources.h"
#include "game/GameResultTemplates.h"
#include "game/GameScene.h"
#include "media/GameShakeToogleBtn.h"
#include "media/ZelAudioToggleBtn.h"
#include "support/GameFixture.h"
#include "ui/ZelCurrencyBarControl.h"
#include "ui/ZelWidgetTemplates.h"

namespace {

using Calls = std::vector<std::string>;

class GameEventPlacesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        RecordingAnalysis::Calls.clear();
        engine::Resources::RegisterTemplate("DefaultAnalysisPrefab", [](engine::Transform* pParent) {
            engine::GameObject* go = engine::GameObject::Create("Recorder", pParent);
            go->AddComponent<RecordingAnalysis>();
            return go;
        });
        engine::GameObject* service = engine::GameObject::Create("ZelServiceObject");
        service->DontDestroyOnLoad();
        service->AddComponent<ZelAnalysisManager>()->InitService();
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
        for (int level = 4; level <= 5; ++level) {
            auto& rows = data.AllLevelDic[level];
            rows.clear();
            rows.push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{std::to_string(level), "1", "2"}));
            rows.push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{std::to_string(level), "2", "1"}));
        }
        data.m_MaxLevel = 5;
        data.SetCurLevel(4);
        data.AddCoins(30 - data.CurCoins());
        data.SetTotalTime(2);
        data.SetSessionNum(3);
        GameData::PlayedTime = 1;
        RegisterGameResources();
        RegisterWidgetTemplates();
        RegisterUnlockTemplates();
        RegisterResultTemplates();
        RegisterGameScene();
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        Frames(2);
    }
};

TEST_F(GameEventPlacesTest, LevelControllerSendsTheSessionAndButtonEventsAndNamesTheBoardsPlace) {
    StartGameScene();
    const std::string session = std::to_string(GameData::Instance().SessionNum());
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
    for (const Case& c : cases) {
        RecordingAnalysis::Calls.clear();
        ZelEvents::uiButtonClickEvent.Invoke(c.button);
        EXPECT_EQ(RecordingAnalysis::Calls, c.calls) << c.button;
    }

    RecordingAnalysis::Calls.clear();
    GameEvents::SelectLevelAc.Invoke(5);
    EXPECT_EQ(ZelAnalysisManager::Instance->CurFullScreenAdPlace, "Level_5");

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
    data.LevelPlayedTime = 95.6f;
    data.LevelPlayedStep = 42;
    RecordingAnalysis::Calls.clear();
    GameManager::Instance->SendLevelFinished(false);
    GameManager::Instance->SendLevelFinished(true);
    const std::string session = std::to_string(data.SessionNum());
    Calls expected;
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
    gold->AddValue(-5, true, 0);
    EXPECT_TRUE(RecordingAnalysis::Calls.empty());
}

TEST_F(GameEventPlacesTest, SwitchesReportTheirClicksAndTheLookTheyShowAfterIt) {
    auto* vibration = engine::GameObject::CreateUI("ShakeBtn")->AddComponent<GameShakeToogleBtn>();
    engine::GameObject* soundOn = engine::GameObject::CreateUI("On");
    engine::GameObject* soundOff = engine::GameObject::CreateUI("Off");
    auto* sound = engine::GameObject::CreateUI("SoundBtn")->AddComponent<ZelAudioToggleBtn>();
    sound->selfLayer = SoundLayer::Main;
    sound->enableUi = soundOn;
    sound->disableUi = soundOff;
    Frames(1);
    const bool startsOn = soundOn->activeSelf();
    RecordingAnalysis::Calls.clear();
    vibration->OnBtnClickEvent();
    sound->OnBtnClickEvent();
    sound->OnBtnClickEvent();
    const std::string first = startsOn ? "off" : "on", second = startsOn ? "on" : "off";
    EXPECT_EQ(RecordingAnalysis::Calls,
              (Calls{"rec SendEvent Setting_VibrateBtn_Clicked log=0",
                     "rec SendEventByDic Setting_popup_sound {\"Action\":\"" + first + "\"} log=0",
                     "rec SendEventByDic Setting_popup_sound {\"Action\":\"" + second + "\"} log=0"}));
}

}  // namespace
