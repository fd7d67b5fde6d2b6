/*
 * Runs the game's boot from the start scene and checks when, or whether, it moves on to the game
 * scene. StartOn selects a platform through an overlay settings file, and the tests then raise
 * splash events at chosen times and look at the active scene on both sides of the expected change.
 * RunUntil takes times since the start, so successive calls run only the difference.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/GameInitSceneManager.h"
#include "app/ZelEvents.h"
#include "app/ZelGameStartRoot.h"
#include "app/ZelMainController.h"
#include "data/GlobalSettingData.h"
#include "engine/core/TextAssets.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/GameScene.h"
#include "game/GameSetup.h"
#include "support/GameFixture.h"

namespace {

// The whole game registered as the player does, on a build packaged for pPlatform, started in
// the start scene; no phone SDKs are installed.
class BootRoutineTest : public GameFixture {
protected:
    void StartOn(const std::string& pPlatform) {
        m_Overlay.Write("GlobalSettingData.json",
                        R"({"allPlatformItems": [{"curPlatform": ")" + pPlatform + R"(", "isSelected": true}]})");
        engine::TextAssets::SetOverlayRoot(m_Overlay.path());
        // The settings are cached, so they are dropped after the overlay is in place and before
        // the scene load reads them again.
        GlobalSettingData::Unload();
        // Static, so it would otherwise still be set from an earlier start in the same process.
        ZelGameStartRoot::Inited = false;
        engine::World::Get().LoadSceneNow(SetUpGame());
    }
    void TearDown() override {
        engine::TextAssets::SetOverlayRoot("");
        GlobalSettingData::Unload();
        ZelGameStartRoot::Inited = false;
        GameFixture::TearDown();
    }
    // Runs frames until pSeconds of game time have passed since the start.
    void RunUntil(double pSeconds) {
        while (engine::Time::time() < pSeconds) Frames(1);
    }
    int Scene() const { return engine::World::Get().ActiveScene(); }

    TempDir m_Overlay;
};

TEST_F(BootRoutineTest, WithoutSplashReportsTheGameSceneLoadsAfterAboutOnePointTwoSeconds) {
    StartOn("Ohayoo");
    RunUntil(1.1);
    EXPECT_EQ(Scene(), 0);
    ASSERT_TRUE(ZelMainController::Instance) << "the service object is made during the boot";
    RunUntil(1.35);
    EXPECT_EQ(Scene(), GameSceneIndex);
}

TEST_F(BootRoutineTest, ALoadedSplashHoldsTheStartSceneUpToEightSeconds) {
    StartOn("Ohayoo");
    RunUntil(0.6);
    ASSERT_EQ(GameInitSceneManager::Phase, BootPhase::Splash);
    ZelEvents::SplashAdsLoadedEvent.Invoke();
    // The splash phase has begun by 0.6 s, so its eight seconds must end between 8.4 and 9.0 s.
    RunUntil(8.4);
    EXPECT_EQ(Scene(), 0);
    RunUntil(9.0);
    EXPECT_EQ(Scene(), GameSceneIndex);
}

TEST_F(BootRoutineTest, AFailedSplashEndsTheWaitShortlyAfterTheReport) {
    StartOn("Ohayoo");
    RunUntil(0.6);
    ZelEvents::SplashAdsLoadedEvent.Invoke();
    RunUntil(3.0);
    ZelEvents::SplashAdsFailedEvent.Invoke("no fill");
    // The failure at 3.0 s does not switch scenes at once: the change falls 0.15 to 0.5 s later,
    // far ahead of the full wait.
    RunUntil(3.15);
    EXPECT_EQ(Scene(), 0);
    RunUntil(3.5);
    EXPECT_EQ(Scene(), GameSceneIndex);
    EXPECT_FALSE(ZelEvents::SplashAdsLoadedEvent.HasHandlers()) << "the splash handlers leave with the wait";
}

TEST_F(BootRoutineTest, XiaoMiWithoutASuccessfulLoginNeverLeavesTheStartScene) {
    // Stored before the start so that the boot finds the policy accepted and gets as far as the
    // login.
    engine::Prefs::SetInt("GamePolicyAgreed", 1);
    LogCapture log;
    StartOn("XiaoMi");
    // Longer than both other ways out, about 1.3 s without a splash and under 9 s with one.
    RunUntil(10.0);
    EXPECT_EQ(Scene(), 0);
    EXPECT_EQ(GameInitSceneManager::Phase, BootPhase::Login);
    EXPECT_TRUE(log.Contains("XiaoMiSdkTool -> the game-center SDK is not available")) << "no phone SDK here";
}

}  // namespace
