/*
 * Loads the game scene on a given screen shape, opens its popups through automation scripts and
 * checks that the visible buttons stay inside the safe area. A script ends by dumping a JSON
 * snapshot into the fixture's folder, which is read back and matched by object path with the live
 * objects of the world. The two must describe the same moment, so a snapshot is checked before the
 * next script closes its screen. Platform, screen size and insets are process-wide state: the test
 * sets them before loading the scene, and teardown puts platform and insets back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/GameData.h"
#include "data/GameUnlockTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/player/Automation.h"
#include "engine/ui/Mask.h"
#include "game/GameResources.h"
#include "game/GameResultTemplates.h"
#include "game/GameScene.h"
#include "game/GameScreenTemplates.h"
#include "support/GameFixture.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelIphoneXAdaptor.h"
#include "ui/ZelWidgetTemplates.h"

namespace {

using engine::Rect;

// The game scene on a one-move level (a ball to drop onto three of its colour), driven by
// automation scripts on a phone-shaped screen with a notch.
class NotchedScreenTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameData& data = GameData::Instance();
        data.LevelGld_1_100.Init("settings", "Unlock Ball Price,100\nCoin Gain Per Level,12\nUnlock Container F,10%\n");
        data.InitSkinData();
        // A row is one container: the level number, then up to four ball colours. These three rows
        // give {1,1,1}, {1} and an empty container, so moving the single ball of the second onto
        // the first makes four of a colour and wins. Old rows are cleared first, or they would add
        // containers and shift the meaning of the tapped indices.
        auto& rows = data.AllLevelDic[5];
        rows.clear();
        rows.push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{"5", "1", "1", "1", ""}));
        rows.push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{"5", "1", "", "", ""}));
        rows.push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{"5", "", "", "", ""}));
        data.m_MaxLevel = 6;
        RegisterGameResources();
        RegisterWidgetTemplates();
        RegisterUnlockTemplates();
        RegisterResultTemplates();
        RegisterScreenTemplates();
        RegisterGameScene();
        data.SetCurLevel(5);
    }
    void TearDown() override {
        // Insets and platform are static settings that outlive the fixture, so a later test would
        // otherwise run on a notched or Android screen.
        engine::Screen::SetSafeAreaInsets({});
        engine::Application::SetPlatform(engine::RuntimePlatform::DesktopPlayer);
        GameFixture::TearDown();
    }

    // Runs pScript to its end; false (with the step's error) when a step fails.
    ::testing::AssertionResult Run(const std::string& pScript) {
        // A new player for every call, so no step or error carries over from an earlier script.
        // The loop limit of 60 * 60 frames is one minute of game time, which turns a script that
        // waits forever into a failure.
        engine::Automation automation;
        std::string error;
        if (!automation.LoadText(pScript, error)) return ::testing::AssertionFailure() << error;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            automation.BeforeFrame();
            // Failure and end are tested between BeforeFrame and the simulated frame, so no
            // further frame runs once the script has stopped.
            if (automation.Failed()) return ::testing::AssertionFailure() << automation.Error();
            if (automation.Finished()) return ::testing::AssertionSuccess();
            Frames(1);
            automation.AfterFrame();
        }
        return ::testing::AssertionFailure() << "the script did not end";
    }

    // The step ends in a newline because a script holds one JSON step per line; callers append it
    // after their own steps. It writes to the same folder that Read opens.
    std::string Dump(const std::string& pName) { return "{\"dump\": \"" + m_Dir.File(pName) + "\"}\n"; }
    nlohmann::json Read(const std::string& pName) {
        std::ifstream in(m_Dir.File(pName));
        // The last argument turns exceptions off: a missing or malformed snapshot gives a
        // discarded value instead of throwing out of the test.
        return nlohmann::json::parse(in, nullptr, false);
    }

    // Every button shown now (not clipped away by a mask) lies inside pSafe, by the screen
    // rectangles of the snapshot pState.
    void ExpectButtonsInside(const nlohmann::json& pState, Rect pSafe, const std::string& pScreen) {
        // Rectangles are keyed by hierarchy path, the one thing a snapshot entry shares with a
        // live object. Entries without a rectangle are left out, and with equal paths the later
        // entry wins.
        std::map<std::string, Rect> rects;
        for (const auto& object : pState["objects"])
            if (object.contains("rect")) {
                const auto& r = object["rect"];
                rects[object["path"]] = Rect{r[0], r[1], r[2], r[3]};
            }
        int checked = 0;
        for (engine::GameObject* go : engine::World::Get().AllObjectsInHierarchyOrder()) {
            if (!go->activeInHierarchy() || !go->GetComponent<ZelCommButtonView>()) continue;
            const std::string path = go->transform()->Path();
            // ASSERT leaves just this helper, not the calling test, so the remaining screens are
            // still checked.
            ASSERT_TRUE(rects.count(path)) << pScreen << ": no rectangle for " << path;
            Rect r = rects[path];
            // A button under a mask is judged by its visible part. With a button at x 0 to 100 and
            // a mask at x 50 to 200, the part from 50 to 100 is tested; with no overlap the button
            // is skipped, since a list may well scroll it outside the safe area.
            if (auto* mask = go->GetComponentInParent<engine::Mask>()) {
                const Rect clip = rects[mask->transform()->Path()];
                const float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
                const float x1 = std::min(r.xMax(), clip.xMax()), y1 = std::min(r.yMax(), clip.yMax());
                if (x1 <= x0 || y1 <= y0) continue;
                r = {x0, y0, x1 - x0, y1 - y0};
            }
            ++checked;
            // Half a pixel of slack for rounding in the layout: with a safe left edge of 0, a
            // button at -0.4 passes and one at -0.6 fails.
            constexpr float kTolerance = 0.5f;
            EXPECT_TRUE(r.x >= pSafe.x - kTolerance && r.y >= pSafe.y - kTolerance &&
                        r.xMax() <= pSafe.xMax() + kTolerance && r.yMax() <= pSafe.yMax() + kTolerance)
                << pScreen << ": " << path << " at (" << r.x << ", " << r.y << ", " << r.width << ", " << r.height
                << ") leaves the safe area (" << pSafe.x << ", " << pSafe.y << ", " << pSafe.width << ", "
                << pSafe.height << ")";
        }
        // Without this, a screen whose buttons were missing or hidden would pass with nothing
        // checked.
        EXPECT_GT(checked, 0) << pScreen;
    }
};

TEST_F(NotchedScreenTest, EveryButtonOfTheMainScreenAndItsPopupsStaysInTheSafeArea) {
    // The first two cases pass their notch as insets. The third passes none, so its reduced area
    // has to come from what the adaptor derives for that platform and size.
    struct Case {
        const char* what;
        engine::RuntimePlatform platform;
        int width, height;
        engine::ScreenInsets insets;
    } const cases[] = {
        {"phone profile with a notch", engine::RuntimePlatform::DesktopPlayer, 1080, 2340, {0, 88, 0, 34}},
        {"tall window with a notch", engine::RuntimePlatform::DesktopPlayer, 540, 1170, {0, 88, 0, 34}},
        {"simulated notch of a tall Android screen", engine::RuntimePlatform::Android, 1080, 2340, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        engine::Application::SetPlatform(c.platform);
        engine::Screen::SetSize(c.width, c.height);
        engine::Screen::SetSafeAreaInsets(c.insets);
        engine::World::Get().LoadSceneNow(GameSceneIndex);

        const Rect bottomUp = ZelIphoneXAdaptor::SafeAreaFor(c.platform, c.width, c.height, engine::Screen::safeArea(),
                                                             ZelIphoneXAdaptor().NSA_iPhoneX);
        // The adaptor counts y from the bottom, the snapshot rectangles from the top. On a screen
        // 2340 high, an area with y 34 and height 2218 ends at 2252, so its top-down y is 2340 -
        // 2252 = 88.
        const Rect safe{bottomUp.x, float(c.height) - bottomUp.yMax(), bottomUp.width, bottomUp.height};
        // If the safe area were as high as the screen, the button checks below would prove nothing
        // about the notch.
        ASSERT_LT(safe.height, float(c.height));

        ASSERT_TRUE(Run("{\"wait\": 1}\n" + Dump("main.json")));
        ExpectButtonsInside(Read("main.json"), safe, "main screen");

        // Each check runs while the screen of its snapshot is still open.
        ASSERT_TRUE(Run("{\"tap\": \"UnlockBallBtn\"}\n{\"wait_for\": \"GameUnlockPopup\", \"timeout\": 2}\n"
                        "{\"wait\": 1}\n" +
                        Dump("unlock.json")));
        ExpectButtonsInside(Read("unlock.json"), safe, "unlock screen, ball page");
        ASSERT_TRUE(Run("{\"tap\": \"NextBtn\"}\n{\"wait\": 1}\n" + Dump("unlock2.json")));
        ExpectButtonsInside(Read("unlock2.json"), safe, "unlock screen, container page");
        // Waiting until the popup is gone matters because the next tap aims at the main screen,
        // and the popups share the button name CloseBtn.
        ASSERT_TRUE(Run("{\"tap\": \"CloseBtn\"}\n{\"wait_gone\": \"GameUnlockPopup\", \"timeout\": 2}\n"));

        ASSERT_TRUE(Run("{\"tap\": \"SettingBtn\"}\n{\"wait_for\": \"GameSettingPopup\", \"timeout\": 2}\n"
                        "{\"wait\": 1}\n" +
                        Dump("settings.json")));
        ExpectButtonsInside(Read("settings.json"), safe, "settings screen");
        ASSERT_TRUE(Run("{\"tap\": \"CloseBtn\"}\n{\"wait_gone\": \"GameSettingPopup\", \"timeout\": 2}\n"));
        ASSERT_TRUE(Run("{\"tap\": \"SelectLevelBtn\"}\n{\"wait_for\": \"GameStartPopup\", \"timeout\": 2}\n"
                        "{\"wait\": 1}\n" +
                        Dump("levels.json")));
        ExpectButtonsInside(Read("levels.json"), safe, "level select");
        ASSERT_TRUE(Run("{\"tap\": \"CloseBtn\"}\n{\"wait_gone\": \"GameStartPopup\", \"timeout\": 2}\n"
                        "{\"wait\": 0.5}\n"));

        // The first tap lifts the lone ball, the second drops it onto the three of its colour and
        // wins. The long timeout leaves room for the win sequence that runs before the result
        // screen opens.
        ASSERT_TRUE(Run("{\"tap\": \"_Balls/BallContainerControl_1\"}\n{\"wait\": 0.6}\n"
                        "{\"tap\": \"_Balls/BallContainerControl_0\"}\n"
                        "{\"wait_for\": \"GameResultPopup\", \"timeout\": 10}\n{\"wait\": 3}\n" +
                        Dump("result.json")));
        ExpectButtonsInside(Read("result.json"), safe, "result screen");
        const nlohmann::json result = Read("result.json");
        EXPECT_EQ(result["safe_area"][1], engine::Screen::safeArea().y);
    }
}

}  // namespace
