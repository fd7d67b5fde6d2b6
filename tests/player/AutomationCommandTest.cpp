/*
 * Checks that handlers for new script keys can be registered with the automation, and that the
 * player takes a device profile and an assets overlay as options. Handlers are registered through
 * static calls and outlive a script object, so the fixture removes the key after each test. A key
 * has to be registered before LoadText, which refuses unknown ones. A loaded script then advances
 * through BeforeFrame and AfterFrame, called around each frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/PlayerOptions.h"
#include "engine/player/Automation.h"
#include "support/EngineFixture.h"
#include "support/RunProcess.h"

namespace {

class AutomationCommandTest : public EngineFixture {
protected:
    // The first test's handler holds a reference to a vector that is gone once the test body ends,
    // and the second test needs the key to be unknown at its start.
    void TearDown() override {
        engine::Automation::UnregisterCommand("phone");
        EngineFixture::TearDown();
    }
};

TEST_F(AutomationCommandTest, RegisteredCommandsRunInScriptOrderWithTheirArgument) {
    std::vector<std::string> seen;
    engine::Automation::RegisterCommand("phone", [&seen](const nlohmann::json& pArg, std::string& pError) {
        if (!pArg.is_object()) {
            pError = "phone needs an object";
            return false;
        }
        seen.push_back(pArg.dump());
        return true;
    });
    engine::Automation script;
    std::string error;
    ASSERT_TRUE(script.LoadText("{\"phone\": {\"a\": 1}}\n{\"frames\": 2}\n{\"phone\": {\"b\": 2}}\n", error)) << error;
    script.BeforeFrame();
    EXPECT_EQ(seen, std::vector<std::string>{"{\"a\":1}"}) << "the next command waits for its frames";
    // The script asks for two frames; the bound of three ends the loop even if it never finishes.
    for (int i = 0; i < 3 && !script.Finished(); ++i) {
        Frames(1);
        script.AfterFrame();
        script.BeforeFrame();
    }
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(seen, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"}));

    // Loading accepts the number because the key is known. The handler refuses it when the step
    // runs, and its message has to turn up inside Error().
    ASSERT_TRUE(script.LoadText("{\"phone\": 3}\n", error));
    script.BeforeFrame();
    EXPECT_TRUE(script.Failed());
    EXPECT_NE(script.Error().find("phone needs an object"), std::string::npos) << script.Error();
}

TEST_F(AutomationCommandTest, UnregisteredKeysAreNotCommands) {
    engine::Automation script;
    std::string error;
    EXPECT_FALSE(script.LoadText("{\"phone\": {}}\n", error));
    engine::Automation::RegisterCommand("phone", [](const nlohmann::json&, std::string&) { return true; });
    EXPECT_TRUE(script.LoadText("{\"phone\": {}}\n", error)) << error;
}

TEST(PlayerOptionsDevice, DeviceProfileAndAssetsOverlayAreOptions) {
    const char* argv[] = {"ballsort", "--device", "phone.json", "--assets-overlay", "/tmp/overlay"};
    std::string error;
    auto options = engine::PlayerOptions::Parse(5, argv, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->deviceProfile, "phone.json");
    EXPECT_EQ(options->assetsOverlay, "/tmp/overlay");
    // The option is the last argument, so it has no value to take.
    const char* missing[] = {"ballsort", "--device"};
    EXPECT_FALSE(engine::PlayerOptions::Parse(2, missing, error));

    TempDir dir;
    EXPECT_EQ(RunProcess(BALLSORT_PLAYER, {"--headless", "--frames", "1", "--data-dir", dir.File("data"),
                                           "--assets-overlay", dir.File("no-such-folder")},
                         dir.File("stderr.txt")),
              2);
    EXPECT_NE(dir.Read("stderr.txt").find("is not a folder"), std::string::npos);
}

}  // namespace
