/*
 * Checks that a vibration request reaches the Android bridge class when the stored switch and the
 * platform allow it, and makes no call otherwise. Requests start from the game data directly or
 * from ball container views, and the toggle button flips the switch. The plug-in class keeps its
 * list of calls in static state, as do the platform setting and the class registry, so the fixture
 * clears or restores them around each test. Tests also clear the list part-way, so that each
 * expectation covers just the calls made since then.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "device/GameVibratorPlugin.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/java/JavaRegistry.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/player/StateSnapshot.h"
#include "game/GameBallContainerControl.h"
#include "game/GameResources.h"
#include "media/GameExtensions.h"
#include "media/GameShakeToogleBtn.h"
#include "support/GameFixture.h"

namespace {

// The game's vibration path down to the plug-in's stand-in, which records every call.
class VibrationTest : public GameFixture {
protected:
    // The base fixture comes first, then the class is registered and its list emptied, so that
    // counts start from zero whatever ran before.
    void SetUp() override {
        GameFixture::SetUp();
        GameVibratorPlugin::Register();
        GameVibratorPlugin::ClearRecorded();
    }
    // Undoes process-wide settings, including the platform that the switch test changes, before
    // the base fixture takes the rest down.
    void TearDown() override {
        engine::Application::SetPlatform(engine::RuntimePlatform::DesktopPlayer);
        GameVibratorPlugin::ClearRecorded();
        engine::JavaRegistry::RemoveClass(GameVibratorPlugin::ClassName);
        engine::StateSnapshot::RemoveProvider("device");
        engine::Resources::Clear();
        GameFixture::TearDown();
    }
    // Reduces the record to caller names in call order, so one vector comparison checks who
    // vibrated, how often and in what order.
    static std::vector<std::string> Callers() {
        std::vector<std::string> out;
        for (const auto& v : GameVibratorPlugin::Recorded()) out.push_back(v.caller);
        return out;
    }
};

TEST_F(VibrationTest, TheGameAndThePluginAgreeOnTheEntryClass) {
    EXPECT_STREQ(GameExtensions::VibratorPluginClass, GameVibratorPlugin::ClassName);
}

TEST_F(VibrationTest, ProcessShakeFollowsTheStoredSwitch) {
    struct Case {
        const char* what;
        int stored;  // -1: no key
        engine::RuntimePlatform platform;
        bool vibrates;
    };
    // Both the switch and the platform must agree: a stored 1 vibrates on Android but makes no
    // call in the editor.
    const Case cases[] = {
        {"no key counts as on", -1, engine::RuntimePlatform::DesktopPlayer, true},
        {"on", 1, engine::RuntimePlatform::Android, true},
        {"off makes no bridge call", 0, engine::RuntimePlatform::DesktopPlayer, false},
        {"only an exact 1 is on", 2, engine::RuntimePlatform::DesktopPlayer, false},
        {"an editor run has no vibrator", 1, engine::RuntimePlatform::Editor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameVibratorPlugin::ClearRecorded();
        // Deleting the key first keeps the previous case's value from leaking in, and leaves it
        // truly absent for the -1 case.
        engine::Prefs::DeleteKey("EnableShake");
        if (c.stored >= 0) engine::Prefs::SetInt("EnableShake", c.stored);
        engine::Application::SetPlatform(c.platform);
        GameData::Instance().ProcessShake("_Balls/BallContainerControl_1");
        const auto recorded = GameVibratorPlugin::Recorded();
        // An assertion rather than an expectation, because recorded[0] is read below.
        ASSERT_EQ(recorded.size(), c.vibrates ? 1u : 0u);
        if (!c.vibrates) continue;
        EXPECT_EQ(recorded[0].caller, "_Balls/BallContainerControl_1");
        // By Android's pattern convention this is no wait, then 30 ms on, and a repeat of -1 plays
        // it once.
        EXPECT_EQ(recorded[0].pattern, (std::vector<std::int64_t>{0, 30}));
        EXPECT_EQ(recorded[0].repeat, -1);
    }
}

TEST_F(VibrationTest, WithoutThePluginNothingFails) {
    engine::JavaRegistry::RemoveClass(GameVibratorPlugin::ClassName);
    // Called twice, so that a call after an already failed one is covered too.
    GameData::Instance().ProcessShake("a");
    GameData::Instance().ProcessShake("b");
    EXPECT_TRUE(GameVibratorPlugin::Recorded().empty());
}

TEST_F(VibrationTest, TheToggleFlipsTheSwitchAndShowsItsLook) {
    engine::GameObject* go = engine::GameObject::CreateUI("ShakeToggleBtn");
    // Kept inactive while the two looks are attached, so the button has both before it is first
    // enabled.
    go->SetActive(false);
    auto* button = go->AddComponent<GameShakeToogleBtn>();
    button->enableUi = engine::GameObject::CreateUI("On", go->transform());
    button->disableUi = engine::GameObject::CreateUI("Off", go->transform());
    go->SetActive(true);
    Frames(1);
    EXPECT_TRUE(button->enableUi->activeSelf());
    EXPECT_FALSE(button->disableUi->activeSelf());

    LogCapture log;
    std::vector<bool> seen;
    for (int i = 0; i < 2; ++i) {
        button->OnButtonClick();
        seen.push_back(GameData::Instance().EnableShake());
        EXPECT_EQ(button->enableUi->activeSelf(), seen.back());
        EXPECT_EQ(button->disableUi->activeSelf(), !seen.back());
        Frames(10);
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    int reports = 0;
    // Each comparison adds 0 or 1, so this counts the matching log lines: one per click.
    for (const auto& line : log.lines) reports += line.second == "Setting_VibrateBtn_Clicked";
    EXPECT_EQ(reports, 2);
}

TEST_F(VibrationTest, ContainerViewsVibrateAtLiftMoveAndTheFinishEvent) {
    RegisterGameResources();
    engine::GameObject* board = engine::GameObject::Create("Board");
    auto make = [&](std::vector<int> pColours) {
        auto record = std::make_shared<GameBallContainer>();
        for (int colour : pColours) record->AllBalls.push_back(GameBallInfo{colour});
        return GameBallContainerControl::Create(record, board->transform());
    };
    // The ball moved is the single 2, which gives the second tube four of one colour.
    GameBallContainerControl* from = make({1, 1, 1, 2});
    GameBallContainerControl* to = make({2, 2, 2});
    ASSERT_TRUE(from && to);
    from->SetFirstBallUpDown(true);
    Frames(10);
    EXPECT_EQ(Callers(), (std::vector<std::string>{from->name()})) << "one at the lift";
    // Drops the lift's call, which carries the first tube's name, so the move is counted alone.
    GameVibratorPlugin::ClearRecorded();
    to->MoveBall(from);
    Frames(40);
    // Set off, arrival, landing, and the event of the finish animation the full tube plays.
    EXPECT_EQ(Callers(), (std::vector<std::string>(4, to->name())));

    GameVibratorPlugin::ClearRecorded();
    // Three events but one vibration: the second is silenced by the flag, and the third by its
    // key, with the flag back on so that only the key can be the cause.
    to->OnAnimEvents(GameBallContainerControl::FinishedEventKey);
    to->EnableShake = false;
    to->OnAnimEvents(GameBallContainerControl::FinishedEventKey);
    to->EnableShake = true;
    to->OnAnimEvents("other");
    EXPECT_EQ(Callers(), (std::vector<std::string>{to->name()}));
}

}  // namespace
