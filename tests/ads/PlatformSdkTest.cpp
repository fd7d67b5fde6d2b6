/*
 * Drives the platform manager and its Xiaomi tool against a Java bridge whose methods are lambdas
 * of the fixture. Outgoing Java calls are appended by name to calls, and the listener handed to
 * the SDK is kept in listener, so a test can play the SDK's answer. The bridge has to be scripted
 * before MakeManager builds the scene. An answer to a login passes through the main-thread queue,
 * so its effects are checked after Drain. Bridge, queue, platform and settings are global state,
 * which is why SetUp and TearDown both reset parts of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/PlatformActivity.h"
#include "ads/XiaoMiSdkTool.h"
#include "ads/ZelPlatformSdkManager.h"
#include "data/GameData.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/TextAssets.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaProxy.h"
#include "engine/java/JavaRegistry.h"
#include "engine/platform/Application.h"
#include "support/GameFixture.h"

namespace {

struct Activity {};
struct GameCenter {};

// A recording game-center SDK and activity in the Java bridge, and a manager with one
// Xiaomi tool under it.
class PlatformSdkTest : public GameFixture {
protected:
    // Cached settings, Java handles and queued work are dropped before the classes are defined, so
    // a handle from an earlier test can't bypass the recording done here.
    void SetUp() override {
        GameFixture::SetUp();
        GlobalSettingData::Unload();
        XiaoMiSdkTool::ForgetHandles();
        engine::MainThreadQueue::Clear();
        using engine::JavaRegistry;
        JavaRegistry::DefineClass("android.app.Activity");
        JavaRegistry::AddMethod(
            "android.app.Activity", "finish",
            [this](const engine::JavaObject&, const engine::JavaArgs&) { calls.push_back("finish"); });
        JavaRegistry::SetStatic(PlatformActivity::HostClass, "currentActivity",
                                engine::JavaObject::Wrap("android.app.Activity", std::make_shared<Activity>()));
        JavaRegistry::DefineClass(XiaoMiSdkTool::SdkClass);
        // Recorded as well, so a test can tell a fresh fetch of the handle from the use of a kept
        // one.
        JavaRegistry::AddStatic(XiaoMiSdkTool::SdkClass, "getInstance", [this](const engine::JavaArgs&) {
            calls.push_back("getInstance");
            return engine::JavaObject::Wrap(XiaoMiSdkTool::SdkClass, std::make_shared<GameCenter>());
        });
        // The name is captured by value and points to a string literal, so each lambda keeps
        // recording its own method after the loop has ended.
        for (const char* method : {"onUserAgreed", "miLogin", "miAppExit"})
            JavaRegistry::AddMethod(XiaoMiSdkTool::SdkClass, method,
                                    [this, method](const engine::JavaObject&, const engine::JavaArgs& pArgs) {
                                        calls.push_back(method);
                                        // The listener is the second argument where there is one.
                                        // A call with fewer arguments leaves the previous listener
                                        // in place.
                                        if (pArgs.size() > 1)
                                            listener = pArgs[1].As<std::shared_ptr<engine::JavaProxy>>();
                                    });
        GameData::gameIsStart = false;
    }
    // The registered lambdas hold a pointer to this fixture, so the registry must be emptied
    // before the fixture goes away. The platform is put back too, because the editor test changes
    // it.
    void TearDown() override {
        engine::JavaRegistry::Clear();
        XiaoMiSdkTool::ForgetHandles();
        engine::MainThreadQueue::Clear();
        engine::Application::SetPlatform(engine::RuntimePlatform::DesktopPlayer);
        engine::TextAssets::SetOverlayRoot("");
        GlobalSettingData::Unload();
        GameFixture::TearDown();
    }
    // The tool is attached to a child object before InitService runs, since that call collects the
    // tools; with pWithTool false the manager ends up with none.
    ZelPlatformSdkManager* MakeManager(bool pWithTool = true) {
        engine::GameObject* root = engine::GameObject::Create("Services");
        auto* manager = root->AddComponent<ZelPlatformSdkManager>();
        if (pWithTool) engine::GameObject::Create("XiaoMiSdkTool", root->transform())->AddComponent<XiaoMiSdkTool>();
        manager->InitService();
        return manager;
    }
    int Count(const std::string& pCall) const { return int(std::count(calls.begin(), calls.end(), pCall)); }

    std::vector<std::string> calls;
    // Survives calls.clear(), so it may belong to an earlier call until the next one passes a
    // listener.
    std::shared_ptr<engine::JavaProxy> listener;
};

TEST_F(PlatformSdkTest, ManagerFindsItsToolAndLogsTheCount) {
    // Capturing starts before the manager is built, because the expected line is written during
    // InitService.
    LogCapture log;
    ZelPlatformSdkManager* manager = MakeManager();
    EXPECT_EQ(ZelPlatformSdkManager::Instance, manager);
    EXPECT_EQ(manager->AllSdkBase.size(), 1u);
    EXPECT_TRUE(log.Contains("ZelPlatformSdkManager -> InitService: 平台数 1"));
}

// Code 0 starts the game, -18006 is just logged, -102 and -1 ask for another login, and -12
// finishes the activity.
TEST_F(PlatformSdkTest, LoginCodesAreActedOnOnTheMainThread) {
    struct Case {
        int code;
        const char* line;
        bool started;
        int newLogins;
        int finishes;
    };
    const Case cases[] = {
        {0, "XiaoMiLogin ->:登陆成功 ", true, 0, 0},     {-18006, "XiaoMiLogin ->:登录操作正在进行中 ", false, 0, 0},
        {-102, "XiaoMiLogin ->:登陆失败 ", false, 1, 0}, {-1, "XiaoMiLogin ->:登录失败 ", false, 1, 0},
        {-12, "XiaoMiLogin ->:取消登录 ", false, 0, 1},
    };
    ZelPlatformSdkManager* manager = MakeManager();
    for (const Case& c : cases) {
        GameData::gameIsStart = false;
        calls.clear();
        manager->Login();
        ASSERT_EQ(Count("miLogin"), 1);
        ASSERT_TRUE(listener);
        LogCapture log;
        // The SDK answers on a thread of its own; nothing changes until the main thread runs it.
        std::thread sdk([this, &c] { listener->Call("finishLoginProcess", c.code, engine::JavaObject()); });
        sdk.join();
        EXPECT_TRUE(log.Contains("XiaoMiLogin -> : " + std::to_string(c.code))) << c.code;
        EXPECT_FALSE(GameData::gameIsStart) << c.code;
        EXPECT_EQ(Count("miLogin"), 1) << c.code;
        engine::MainThreadQueue::Drain();
        EXPECT_TRUE(log.Contains(c.line)) << c.code;
        EXPECT_EQ(GameData::gameIsStart, c.started) << c.code;
        // The test's own login is subtracted: for -102 there are two miLogin calls, 2 - 1 = 1 new
        // one.
        EXPECT_EQ(Count("miLogin") - 1, c.newLogins) << c.code;
        EXPECT_EQ(Count("finish"), c.finishes) << c.code;
    }
    // The calls are cleared at the start of each case, so this count covers the last case, which
    // runs on a manager that has already logged in four times.
    EXPECT_EQ(Count("getInstance"), 0) << "the game-center handle is fetched once and kept";
}

// AppSecret is left out of the text on purpose: its absence must be logged while the other two
// values are still taken over.
TEST_F(PlatformSdkTest, InitReadsTheCredentialsAndLogsOnlyTheAppId) {
    TempDir overlay;
    overlay.Write("appInfo.json", R"({"XiaoMi": {"AppId": "app-1", "AppKey": "hidden-key"}})");
    engine::TextAssets::SetOverlayRoot(overlay.path());
    ZelPlatformSdkManager* manager = MakeManager();
    LogCapture log;
    manager->Init();
    auto* tool = dynamic_cast<XiaoMiSdkTool*>(manager->AllSdkBase[0]);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->AppId, "app-1");
    EXPECT_EQ(tool->AppKey, "hidden-key");
    EXPECT_TRUE(log.Contains("XiaoMiSdkTool -> Init: 平台[XiaoMi]未配置 AppSecret"));
    EXPECT_TRUE(log.Contains("XiaoMiSdkTool -> Init: 平台[XiaoMi] AppId[app-1]"));
    // Goes through each captured line, whatever its level, since the key must not show up in a
    // warning either.
    for (const auto& [level, line] : log.lines) EXPECT_EQ(line.find("hidden-key"), std::string::npos) << line;
    EXPECT_EQ(Count("onUserAgreed"), 1);
}

// The platform is set before the manager is built. An empty call list at the end covers Init,
// Login and Exit together: none of them may reach the Java bridge here.
TEST_F(PlatformSdkTest, EditorRunLogsInAtOnceAndHasNoExitFlow) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    ZelPlatformSdkManager* manager = MakeManager();
    manager->Init();
    manager->Login();
    EXPECT_TRUE(GameData::gameIsStart);
    manager->Exit();
    EXPECT_TRUE(calls.empty()) << calls.size();
}

TEST_F(PlatformSdkTest, ExitRunsTheStoreDialogOrFinishesWithoutATool) {
    MakeManager()->Exit();
    EXPECT_EQ(Count("miAppExit"), 1);
    EXPECT_EQ(Count("finish"), 0);
    LogCapture log;
    // The listener is the one miAppExit received, because that was the latest call with a second
    // argument.
    listener->Call("onExit", 10002);
    EXPECT_TRUE(log.Contains("XiaoMiSdkTool -> onExit: 10002"));

    // The calls are not cleared here. The finish counted below must come from the second exit, as
    // the count was still 0 after the first.
    Restart();
    MakeManager(false)->Exit();
    EXPECT_EQ(Count("finish"), 1) << "without a store tool the back key closes the application";
}

}  // namespace
