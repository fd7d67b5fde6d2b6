#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/GameAnalysicTool.h"
#include "ads/RecordingAnalysis.h"
#include "ads/UmengAnalysisControl.h"
#include "ads/ZelAnalysisManager.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/java/JavaRegistry.h"
#include "support/EngineFixture.h"

namespace {

using Calls = std::vector<std::string>;

class AnalysisManagerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RecordingAnalysis::Calls.clear();
        GlobalSettingData::Instance().EnableAnalysisLog = false;
        UmengAnalysisControl::ConfigSource = nullptr;
    }
    // One test's ConfigSource refers to a local case by reference, so it is dropped here before a
    // later test could call it.
    void TearDown() override {
        GlobalSettingData::Instance().EnableAnalysisLog = false;
        UmengAnalysisControl::ConfigSource = nullptr;
        RecordingAnalysis::Calls.clear();
        EngineFixture::TearDown();
    }
    // Back-end templates under the manager's two paths, each carrying named recorders.
    static void RegisterRecorders(const std::vector<std::string>& pDefault, const std::vector<std::string>& pCustom) {
        // The names are copied into the returned lambda, because the template is built later, when
        // the vectors passed in may be gone.
        auto builder = [](std::vector<std::string> pNames) {
            return [pNames](engine::Transform* pParent) {
                engine::GameObject* go = engine::GameObject::Create("Backends", pParent);
                // Components are added in list order, the order in which the fan-out test expects
                // them to be called.
                for (const std::string& name : pNames) go->AddComponent<RecordingAnalysis>()->Name = name;
                return go;
            };
        };
        engine::Resources::RegisterTemplate("DefaultAnalysisPrefab", builder(pDefault));
        engine::Resources::RegisterTemplate("CustomAnalysisPrefab", builder(pCustom));
    }
    // InitService is called by hand; when this returns, the back-ends' InitAnalysis lines are
    // already in the record.
    static ZelAnalysisManager* StartManager() {
        auto* manager = engine::GameObject::Create("ZelServiceObject")->AddComponent<ZelAnalysisManager>();
        manager->InitService();
        return manager;
    }
};

TEST_F(AnalysisManagerTest, EveryCallFansOutToEveryBackEndInOrderWithTheLogSwitchOfTheMoment) {
    RegisterRecorders({"a", "b"}, {"c"});
    ZelAnalysisManager* manager = StartManager();
    EXPECT_EQ(ZelAnalysisManager::Instance, manager);
    // The back-ends of the default template come before those of the custom one.
    EXPECT_EQ(RecordingAnalysis::Calls, (Calls{"a InitAnalysis", "b InitAnalysis", "c InitAnalysis"}));
    RecordingAnalysis::Calls.clear();

    manager->SendEvent("Main_SettingBtn_Clicked");
    // The switch is flipped between sends while the manager keeps running: the two sends made
    // while it is on must end in log=1 and the others in log=0, so its value may not be kept from
    // start-up.
    GlobalSettingData::Instance().EnableAnalysisLog = true;
    manager->SendEventByValue("GameLogin", "SessionNum_3");
    manager->SendEventByDic("LevelFinished", {{"Level_7", "StepNum_42"}});
    GlobalSettingData::Instance().EnableAnalysisLog = false;
    manager->SendPageBegin("Main");
    manager->SendPageEnd("Main");
    manager->EndAnalysis();
    Calls expected;
    // The outer loop runs over calls and the inner one over names, so all three back-ends must
    // have heard one call before any hears the next: 6 calls by 3 names make 18 lines. EndAnalysis
    // carries no log digit.
    for (const char* line : {"SendEvent Main_SettingBtn_Clicked log=0",
                             "SendEventByValue GameLogin \"SessionNum_3\" log=1",
                             "SendEventByDic LevelFinished {\"Level_7\":\"StepNum_42\"} log=1", "PageBegin Main log=0",
                             "PageEnd Main log=0", "EndAnalysis"})
        for (const char* name : {"a", "b", "c"}) expected.push_back(std::string(name) + " " + line);
    EXPECT_EQ(RecordingAnalysis::Calls, expected);
}

TEST_F(AnalysisManagerTest, WithoutBackEndsOneErrorIsLoggedAndSendsDoNothing) {
    // The capture has to exist before the manager starts, because the error is logged during
    // start-up.
    LogCapture log;
    ZelAnalysisManager* manager = StartManager();
    EXPECT_TRUE(log.Contains("ZelAnalysisManager -> InitAnalysis: 未发现事件组件，注意检查预设"));
    manager->SendEvent("GameLogin");
    EXPECT_TRUE(RecordingAnalysis::Calls.empty());
}

TEST_F(AnalysisManagerTest, ASecondManagerRemovesItself) {
    RegisterRecorders({"a"}, {});
    ZelAnalysisManager* first = StartManager();
    // This manager is never given InitService; one frame is enough to see that Instance still
    // points to the first.
    engine::GameObject::Create("Other")->AddComponent<ZelAnalysisManager>();
    Frames(1);
    EXPECT_EQ(ZelAnalysisManager::Instance, first);
}

TEST_F(AnalysisManagerTest, AdEventsCarryTheirFixedNamesAndTheCurrentPlaces) {
    RegisterRecorders({"r"}, {});
    ZelAnalysisManager* manager = StartManager();
    RecordingAnalysis::Calls.clear();
    manager->CurRvAdPlace = "RvSkipBtn";
    manager->CurFullScreenAdPlace = "Level_8";
    // Lambdas without captures convert to plain function pointers, which lets the table hold the
    // calls. The order of the cases matters: the first sets the banner place Level_3, which the
    // close event and the check after the loop read. Keys such as "Cliked" and "Skiped" are
    // compared letter for letter.
    struct Case {
        void (*send)();
        const char* line;
    };
    const Case cases[] = {
        {[] { GameAnalysicTool::SendRequesetBannerEvent("Level_3"); }, "BannerAds {\"Request\":\"Request\"}"},
        {[] { GameAnalysicTool::SendShowBannerEvent(); }, "BannerAds {\"Loaded\":\"Loaded\"}"},
        {[] { GameAnalysicTool::SendClickedBannerEvent(); }, "BannerAds {\"Cliked\":\"Clicked\"}"},
        {[] { GameAnalysicTool::SendCloseBannerEvent(); }, "Banner_closed {\"Position\":\"Level_3\"}"},
        {[] { GameAnalysicTool::SendRvShowedEvent(); }, "RewardVideoAds {\"Showed\":\"RvSkipBtn\"}"},
        {[] { GameAnalysicTool::SendRvResultEvent(true); }, "RewardVideoAds {\"Rewarded\":\"RvSkipBtn\"}"},
        {[] { GameAnalysicTool::SendRvResultEvent(false); }, "RewardVideoAds {\"NotReward\":\"RvSkipBtn\"}"},
        {[] { GameAnalysicTool::SendRvClickEvent(); }, "RewardVideoAds {\"Cliked\":\"RvSkipBtn\"}"},
        {[] { GameAnalysicTool::SendFuScPlayEvent(); }, "FullScreenAds {\"Play\":\"Level_8\"}"},
        {[] { GameAnalysicTool::SendFuScShowedEvent(); }, "FullScreenAds {\"Showed\":\"Level_8\"}"},
        {[] { GameAnalysicTool::SendFuScClickedEvent(); }, "FullScreenAds {\"Clicked\":\"Level_8\"}"},
        {[] { GameAnalysicTool::SendFuScSuccessEvent(); }, "FullScreenAds {\"Complete\":\"Level_8\"}"},
        {[] { GameAnalysicTool::SendFuScSkipedEvent(); }, "FullScreenAds {\"Skiped\":\"Level_8\"}"},
    };
    for (const Case& c : cases) {
        RecordingAnalysis::Calls.clear();
        c.send();
        EXPECT_EQ(RecordingAnalysis::Calls, Calls{std::string("r SendEventByDic ") + c.line + " log=0"});
    }
    // Nothing in this test writes the banner place directly; it comes from the argument of the
    // request event.
    EXPECT_EQ(manager->CurBannerAdPlace, "Level_3");
}

// The Umeng back-end against a stand-in client that records what reaches it.
class UmengControlTest : public AnalysisManagerTest {
protected:
    void SetUp() override {
        AnalysisManagerTest::SetUp();
        const std::string name = UmengAnalysisControl::ClientClass;
        engine::JavaRegistry::DefineClass(name);
        // Each client method writes its name and arguments as one line, so onEvent with the
        // argument GameLogin becomes "onEvent GameLogin". The pointer to the method name is copied
        // into the lambda and stays valid, as it points to a string literal.
        for (const char* method : {"init", "setLogEnabled", "onEvent", "onEventObject", "onPageStart", "onPageEnd"})
            engine::JavaRegistry::AddStatic(name, method, [this, method](const engine::JavaArgs& pArgs) {
                std::string line = method;
                for (const auto& arg : pArgs) line += " " + Text(arg);
                client.push_back(line);
            });
        UmengAnalysisControl::RegisterTemplates();
    }
    void TearDown() override {
        // The registered methods hold a pointer to this fixture, so the class must go before the
        // fixture does.
        engine::JavaRegistry::RemoveClass(UmengAnalysisControl::ClientClass);
        AnalysisManagerTest::TearDown();
    }
    // Writes true or false for a bool and "[a,b]" for a string array. Other arguments are read as
    // strings, so a client method that takes another type needs a case of its own.
    static std::string Text(const engine::JavaValue& pValue) {
        switch (pValue.Type()) {
            case engine::JavaType::Bool: return pValue.As<bool>() ? "true" : "false";
            case engine::JavaType::StringArray: {
                std::string out;
                for (const std::string& item : pValue.As<std::vector<std::string>>())
                    out += (out.empty() ? "" : ",") + item;
                return "[" + out + "]";
            }
            default: return pValue.As<std::string>();
        }
    }
    std::vector<std::string> client;
};

TEST_F(UmengControlTest, ConfigurationDecidesWhetherTheClientStartsAndTheKeyIsNeverLogged) {
    // The id has three states: a value, an empty string, and none at all when the configuration
    // has no Umeng object. Only the first starts the client, and the last has no log line to
    // check.
    struct Case {
        const char* name;
        std::optional<std::string> appId;
        bool started;
        const char* logLine;
    };
    const Case cases[] = {
        {"configured", std::string("key-123"), true, "analytics on, channel chan9"},
        {"empty id", std::string(""), false, "Umeng SDK id 为空，功能未开启"},
        {"no Umeng object", std::nullopt, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh world the manager of the previous case would still hold Instance, and
        // the new one would give way to it.
        engine::World::Get().Reset();
        client.clear();
        UmengAnalysisControl::ConfigSource = [&c] { return UmengAnalysisControl::Config{c.appId, "chan9"}; };
        LogCapture log;
        StartManager();
        if (c.started) {
            EXPECT_EQ(client, (std::vector<std::string>{"init key-123 chan9", "setLogEnabled false"}));
        } else {
            EXPECT_TRUE(client.empty());
        }
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine));
        }
        // The key does reach the client in init, so each captured log line, whatever its level, is
        // searched for it.
        for (auto& [level, line] : log.lines) EXPECT_EQ(line.find("key-123"), std::string::npos) << line;
        // Events still go to the client, started or not.
        client.clear();
        ZelAnalysisManager::Instance->SendEvent("GameLogin");
        EXPECT_EQ(client, std::vector<std::string>{"onEvent GameLogin"});
    }
}

TEST_F(UmengControlTest, EachCallReachesTheClientAndWithTheLogSwitchItsLogLine) {
    UmengAnalysisControl::ConfigSource = [] { return UmengAnalysisControl::Config{std::string("k"), "c"}; };
    ZelAnalysisManager* manager = StartManager();
    // Drops the lines from start-up, so the exact comparison below covers only the five sends.
    client.clear();
    GlobalSettingData::Instance().EnableAnalysisLog = true;
    LogCapture log;
    manager->SendEvent("Main_SettingBtn_Clicked");
    manager->SendEventByValue("GameLogin", "Coin_5");
    manager->SendEventByDic("spend_diamond", {{"Count", "2"}});
    manager->SendPageBegin("Main");
    manager->SendPageEnd("Main");
    // A dictionary reaches the client as two parallel arrays, keys and then values: {Count: 2}
    // becomes "[Count] [2]".
    EXPECT_EQ(client, (std::vector<std::string>{"onEvent Main_SettingBtn_Clicked", "onEvent GameLogin Coin_5",
                                                "onEventObject spend_diamond [Count] [2]", "onPageStart Main",
                                                "onPageEnd Main"}));
    // The log shows events as JSON; one sent without a value is written with an empty string as
    // its value.
    for (const char* line : {"UmengAnalysisControl -> SendEvent: {\"Main_SettingBtn_Clicked\":\"\"}",
                             "UmengAnalysisControl -> SendEventByValue: {\"GameLogin\":\"Coin_5\"}",
                             "UmengAnalysisControl -> SendEventByDic: {\"spend_diamond\":{\"Count\":\"2\"}}",
                             "UmengAnalysisControl -> PageBegin: Main", "UmengAnalysisControl -> PageEnd: Main"})
        EXPECT_TRUE(log.Contains(line)) << line;
}

}  // namespace
