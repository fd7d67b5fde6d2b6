#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "device/GameVibratorPlugin.h"
#include "engine/core/GameObject.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaException.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaRegistry.h"
#include "support/EngineFixture.h"

namespace {

class VibratorPluginTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameVibratorPlugin::Register();
        GameVibratorPlugin::ClearRecorded();
    }
    void TearDown() override {
        // The switch outlives the test's objects; left on, it would make later vibrations show a
        // cue.
        GameVibratorPlugin::SetShowCue(false);
        GameVibratorPlugin::ClearRecorded();
        engine::JavaRegistry::RemoveClass(GameVibratorPlugin::ClassName);
        EngineFixture::TearDown();
    }
    // The pattern is 64-bit because the call is matched by argument types: a vector of int64
    // stands for long[], and a vector of int is refused.
    static void Vibrate(const std::string& pCaller, std::vector<std::int64_t> pPattern, int pRepeat) {
        engine::JavaClass(GameVibratorPlugin::ClassName)
            .CallStatic<engine::JavaObject>("GetInstance", pCaller)
            .Call<void>("SetVibrator", pPattern, pRepeat);
    }
};

TEST_F(VibratorPluginTest, RecordsEveryPatternWithItsCallerForTheSnapshot) {
    Vibrate("_Balls/BallContainerControl_0", {0, 30}, -1);
    Vibrate("_Balls/BallContainerControl_2", {0, 30, 100, 50}, 1);
    // Array order counts in this comparison, so the calls must be recorded in the order they were
    // made.
    EXPECT_EQ(GameVibratorPlugin::VibrationsJson(), nlohmann::json::parse(R"([
        {"caller": "_Balls/BallContainerControl_0", "pattern": [0, 30], "repeat": -1},
        {"caller": "_Balls/BallContainerControl_2", "pattern": [0, 30, 100, 50], "repeat": 1}])"));
}

TEST_F(VibratorPluginTest, TakesOnlyTheSignatureOfTheRealPlugin) {
    auto plugin = engine::JavaClass(GameVibratorPlugin::ClassName).CallStatic<engine::JavaObject>("GetInstance", "x");
    // An int[] pattern or a missing repeat index is not SetVibrator(long[], int).
    EXPECT_THROW(plugin.Call<void>("SetVibrator", std::vector<int>{0, 30}, -1), engine::JavaException);
    EXPECT_THROW(plugin.Call<void>("SetVibrator", std::vector<std::int64_t>{0, 30}), engine::JavaException);
    // A refused call throws before anything is recorded, and GetInstance alone records nothing.
    EXPECT_TRUE(GameVibratorPlugin::Recorded().empty());
}

TEST_F(VibratorPluginTest, CallsFromOtherThreadsAreAllKept) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) Vibrate("worker", {0, 30}, -1);
        });
    for (auto& thread : threads) thread.join();
    // 4 threads with 50 calls each; a lost update would leave fewer.
    EXPECT_EQ(GameVibratorPlugin::Recorded().size(), 200u);
}

TEST_F(VibratorPluginTest, TheVisibleCueShowsOnlyWhenAskedForAndGoesAway) {
    Vibrate("a", {0, 30}, -1);
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find("DeviceVibrationCue"), nullptr);
    GameVibratorPlugin::SetShowCue(true);
    Vibrate("a", {0, 30}, -1);
    Frames(1);
    EXPECT_NE(engine::GameObject::Find("DeviceVibrationCue"), nullptr);
    Frames(20);  // 0.18 s and more
    EXPECT_EQ(engine::GameObject::Find("DeviceVibrationCue"), nullptr);
}

}  // namespace
