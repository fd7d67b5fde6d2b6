/*
 * Plays scripted sessions of the player executable without a window and compares the JSON state it
 * dumps with what the game should show and store. A test builds its script from helper strings,
 * runs the player to its exit in a temporary folder, asserts the exit code and then reads the
 * dumps. What passes from one run to the next goes through the data folder, so running twice on
 * the same folder tests a restart. A script for a fresh folder must accept the consent first,
 * while the others find it stored by SeedConsent or by an earlier run and wait for the game scene
 * directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "support/RunProcess.h"

namespace {

// Whether every container of a dumped board is empty or holds four balls of one colour.
bool AllFinished(const nlohmann::json& pBoard) {
    // [[], [12, 12, 12, 12]] is finished and [[], [12, 12, 12, 2]] is not. A board with no
    // containers also counts as finished, so callers should check the container count first.
    for (const auto& balls : pBoard) {
        if (balls.empty()) continue;
        if (balls.size() != 4) return false;
        // Comparing with the first ball is enough, since equality with it makes all four equal.
        for (const auto& ball : balls)
            if (ball != balls[0]) return false;
    }
    return true;
}

// The text shown by the first active object named pName in a dump's "objects", or "".
std::string ShownText(const nlohmann::json& pState, const std::string& pName) {
    // An object with the right name but no text is passed over and the search goes on. The result
    // "" therefore means either that no text was found or that the text is empty.
    for (const auto& object : pState["objects"])
        if (object["name"] == pName && object.contains("text")) return object["text"];
    return "";
}

// The start-up of a fresh install: the consent screen is accepted, the phone answers the
// permissions and logs the player in by itself, and the game scene opens.
std::string AgreeAndStart() {
    // Returns as soon as the game scene is there, without a pause, so callers add a wait before
    // they tap.
    return "{\"wait_for\": \"AgreeBtn\", \"timeout\": 5}\n{\"wait\": 0.2}\n{\"tap\": \"AgreeBtn\"}\n"
           "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n";
}

// Consent stored as a player who accepted it on an earlier start.
void SeedConsent(const std::string& pDataDir) {
    // Does nothing if the folder exists, so consent can be added to settings stored earlier. The
    // unlock screen test depends on that: its tutorial step is stored first and must survive this
    // call.
    std::filesystem::create_directories(pDataDir);
    engine::Prefs::Open(pDataDir);
    engine::Prefs::SetInt("GamePolicyAgreed", 1);
    engine::Prefs::Close();
}

// A script that plays level 1 to its win with the tutorial's taps (containers 1 to 3 from the
// left); each tap waits for the ball animation to hand input back.
std::string WinLevelOne() {
    // Read as six from-to pairs: 1 to 3, 1 to 3, 2 to 1, 2 to 3, 2 to 1, 2 to 3. Object names
    // count from 0, so container 1 is BallContainerControl_0.
    const int taps[] = {1, 3, 1, 3, 2, 1, 2, 3, 2, 1, 2, 3};
    std::string script = "{\"wait\": 0.5}\n";
    for (int container : taps)
        script += "{\"tap\": \"_Balls/BallContainerControl_" + std::to_string(container - 1) + "\"}\n{\"wait\": 0.5}\n";
    return script;
}

TEST(Scenario, TutorialTapsSolveTheFirstLevel) {
    TempDir dir;
    const std::string state = dir.File("state.json");
    SeedConsent(dir.File("data"));
    std::string script = "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n" + WinLevelOne() +
                         "{\"wait\": 1}\n{\"dump\": \"" + state + "\"}\n";
    dir.Write("script.jsonl", script);

    const int code = RunProcess(BALLSORT_PLAYER,
                                {"--headless", "--data-dir", dir.File("data"), "--script", dir.File("script.jsonl")},
                                dir.File("stderr.txt"));
    ASSERT_EQ(code, 0) << dir.Read("stderr.txt");
    const nlohmann::json s = dir.ReadJson("state.json");
    // Checked before any key is used, so an unusable dump ends the test here with the player's
    // error output.
    ASSERT_TRUE(s.is_object()) << dir.Read("stderr.txt");
    const nlohmann::json& game = s["game"];
    EXPECT_EQ(s["scene"], 1);
    EXPECT_EQ(game["level"], 1);
    // Must come before AllFinished, which would also accept an empty board.
    ASSERT_EQ(game["board"].size(), 3u);
    EXPECT_TRUE(AllFinished(game["board"])) << game["board"].dump();
    // The count matches the twelve taps, not the six moves they make.
    EXPECT_EQ(game["steps"], 12);
    EXPECT_EQ(game["selected"], nullptr);
    // The win stores level 2 at once, although the level on screen is still 1 until the result
    // screen is left.
    EXPECT_EQ(game["stored_level"], 2);
    EXPECT_EQ(s["prefs"]["curLevel"], 2);
}

TEST(Scenario, ResultScreenPaysTheLevelOnceAndStartsLevelTwo) {
    TempDir dir;
    // Two dumps of one run: the first with the result screen open, the second after the tap has
    // closed it and level 2 has had a second to appear.
    const std::string shown = dir.File("shown.json"), after = dir.File("after.json");
    // The screen takes input once its opening (0.3 s) and progress fill (2.7 s) are over.
    const std::string script = AgreeAndStart() + WinLevelOne() +
                               "{\"wait_for\": \"GameResultPopup\", \"timeout\": 10}\n"
                               "{\"wait\": 3.5}\n"
                               "{\"dump\": \"" + shown + "\"}\n"
                               "{\"tap\": \"GrayBgBtn\"}\n"
                               "{\"wait_gone\": \"GameResultPopup\", \"timeout\": 5}\n"
                               "{\"wait\": 1}\n"
                               "{\"dump\": \"" + after + "\"}\n";
    dir.Write("script.jsonl", script);

    const int code = RunProcess(BALLSORT_PLAYER,
                                {"--headless", "--data-dir", dir.File("data"), "--script", dir.File("script.jsonl")},
                                dir.File("stderr.txt"));
    ASSERT_EQ(code, 0) << dir.Read("stderr.txt");
    const nlohmann::json s1 = dir.ReadJson("shown.json");
    const nlohmann::json s2 = dir.ReadJson("after.json");
    ASSERT_TRUE(s1.is_object() && s2.is_object()) << dir.Read("stderr.txt");

    EXPECT_EQ(s1["game"]["popups"], nlohmann::json::array({"GameResultPopup"}));
    EXPECT_TRUE(s1["game"]["popup_accepts_input"]);
    EXPECT_EQ(s1["game"]["coins"], 0) << "tap to continue pays when the screen closes";
    EXPECT_EQ(ShownText(s1, "Title"), "Level 1");
    // The reward may be any amount from 10 to 20, so it is read from the screen: "+15" becomes 15.
    // The check for the plus sign stops the test before substr and stoi could throw on an empty
    // text.
    const std::string reward = ShownText(s1, "GainCointText");
    ASSERT_EQ(reward.rfind('+', 0), 0u) << reward;
    const int coins = std::stoi(reward.substr(1));
    EXPECT_GE(coins, 10);
    EXPECT_LE(coins, 20);

    const nlohmann::json& game = s2["game"];
    EXPECT_EQ(game["popups"], nlohmann::json::array());
    EXPECT_EQ(game["level"], 2);
    EXPECT_EQ(game["stored_level"], 2);
    // The untouched start of level 2: two empty tubes and two full ones, holding four balls of 12
    // and four of 2 between them.
    EXPECT_EQ(game["board"], nlohmann::json::parse("[[], [], [12, 12, 12, 2], [2, 12, 2, 2]]"));
    EXPECT_EQ(game["steps"], 0);
    // Equality with the shown reward catches both a missing and a double payment: after "+15" the
    // coins must be 15, not 0 or 30.
    EXPECT_EQ(game["coins"], coins);
    EXPECT_EQ(game["unlock_progress"], 10);
    EXPECT_EQ(ShownText(s2, "CurLevelTitle"), "2");
}


TEST(Scenario, QuitWithTheResultScreenOpenPaysTheLevelAtTheNextStartOnce) {
    TempDir dir;
    SeedConsent(dir.File("data"));
    const std::string shown = dir.File("shown.json");
    // The script quits while the result screen is open, so the tap that would pay the reward never
    // happens in this run.
    dir.Write("win.jsonl", "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n" + WinLevelOne() + "{\"wait_for\": \"GameResultPopup\", \"timeout\": 10}\n{\"wait\": 3.5}\n"
                           "{\"dump\": \"" + shown + "\"}\n{\"quit\": true}\n");
    ASSERT_EQ(RunProcess(BALLSORT_PLAYER, {"--headless", "--data-dir", dir.File("data"), "--script", dir.File("win.jsonl")},
                         dir.File("stderr.txt")),
              0)
        << dir.Read("stderr.txt");
    const nlohmann::json s1 = dir.ReadJson("shown.json");
    ASSERT_TRUE(s1.is_object()) << dir.Read("stderr.txt");
    // Nothing is paid yet at the quit, so coins found by the later starts must have been paid
    // afterwards.
    EXPECT_EQ(s1["game"]["coins"], 0);
    const std::string reward = ShownText(s1, "GainCointText");
    ASSERT_EQ(reward.rfind('+', 0), 0u) << reward;
    const int coins = std::stoi(reward.substr(1));

    // Two starts in a row on the same folder: the first must pay the pending reward and the second
    // must not pay it again. With "+15" both dumps show 15 coins.
    for (const char* start : {"next start", "the start after"}) {
        SCOPED_TRACE(start);
        const std::string state = dir.File("state.json");
        dir.Write("start.jsonl",
                  "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n{\"wait\": 1}\n{\"dump\": \"" + state + "\"}\n");
        ASSERT_EQ(RunProcess(BALLSORT_PLAYER,
                             {"--headless", "--data-dir", dir.File("data"), "--script", dir.File("start.jsonl")},
                             dir.File("stderr.txt")),
                  0)
            << dir.Read("stderr.txt");
        const nlohmann::json s = dir.ReadJson("state.json");
        ASSERT_TRUE(s.is_object()) << dir.Read("stderr.txt");
        EXPECT_EQ(s["game"]["coins"], coins);
        EXPECT_EQ(s["game"]["level"], 2);
        // The pending reward is paid without opening the result screen again.
        EXPECT_EQ(s["game"]["popups"], nlohmann::json::array());
    }
}

// The first active object named pName in a dump's "objects", or null.
const nlohmann::json* FindObject(const nlohmann::json& pState, const std::string& pName) {
    // The pointer leads into pState, so the caller must keep that json in a variable for as long
    // as the pointer is used.
    for (const auto& object : pState["objects"])
        if (object["name"] == pName) return &object;
    return nullptr;
}

TEST(Scenario, UnlockScreenPagesSnapAfterADragReleasedBetweenThem) {
    TempDir dir;
    // A player past the tutorial, which would otherwise lie over the main screen's buttons.
    engine::Prefs::Close();
    ASSERT_TRUE(engine::Prefs::Open(dir.File("data")));
    engine::Prefs::SetInt("CurFtueStep", 12);
    engine::Prefs::Close();
    // Both runs use these arguments; the script file behind them is rewritten in between.
    const std::vector<std::string> args{"--headless", "--data-dir", dir.File("data"), "--script",
                                        dir.File("script.jsonl")};
    SeedConsent(dir.File("data"));
    // Starts both scripts, because the second run is a new process and has to open the unlock
    // screen again.
    const std::string open = "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n"
                             "{\"wait\": 0.5}\n{\"tap\": \"UnlockBallBtn\"}\n"
                             "{\"wait_for\": \"GameUnlockPopup\", \"timeout\": 2}\n{\"wait\": 1}\n";
    // The first run just measures the layout, so that the drags can be computed from real
    // positions instead of fixed pixels.
    dir.Write("script.jsonl", open + "{\"dump\": \"" + dir.File("layout.json") + "\"}\n");
    ASSERT_EQ(RunProcess(BALLSORT_PLAYER, args, dir.File("stderr.txt")), 0) << dir.Read("stderr.txt");
    const nlohmann::json layout = dir.ReadJson("layout.json");
    const nlohmann::json* view = FindObject(layout, "PageView");
    ASSERT_NE(view, nullptr);
    // The rect gives the left edge at index 0 and the width at index 2; "screen" gives the x and y
    // of the centre.
    const float left = (*view)["rect"][0], width = (*view)["rect"][2];
    const float y = (*view)["screen"][1], centre = (*view)["screen"][0];
    // Pages lie one screen width apart.
    const float page = float(layout["screen_size"][0]);

    // Each drag starts on the pages and is released between two of them.
    auto drag = [&](float pFrom, float pBy) {
        // A negative pBy moves the finger left, towards the next page. The drag is level, and the
        // 1.5 s after it let the page come to rest before the dump.
        return "{\"drag\": {\"from\": [" + std::to_string(pFrom) + ", " + std::to_string(y) + "], \"to\": [" +
               std::to_string(pFrom + pBy) + ", " + std::to_string(y) + "], \"seconds\": 0.25}}\n{\"wait\": 1.5}\n";
    };
    auto dump = [&](const std::string& pName) { return "{\"dump\": \"" + dir.File(pName) + "\"}\n"; };
    // The drags build on each other. On a screen 1080 wide, 648 px to the left moves on to the
    // tube page, 324 px to the right is too short and falls back to it, and 756 px to the right
    // returns to the ball page. Each starts 40 px inside the edge it moves away from, to have
    // room.
    dir.Write("script.jsonl", open + drag(left + width - 40, -0.6f * page) + dump("next.json") +
                                  drag(left + 40, 0.3f * page) + dump("back_short.json") +
                                  drag(left + 40, 0.7f * page) + dump("back.json"));
    ASSERT_EQ(RunProcess(BALLSORT_PLAYER, args, dir.File("stderr.txt")), 0) << dir.Read("stderr.txt");

    struct Expect {
        const char* dump;
        const char* centred;
        const char* title;
    } const expects[] = {{"next.json", "ContainerPage", "Tube Skins"},
                         {"back_short.json", "ContainerPage", "Tube Skins"},
                         {"back.json", "BallPage", "Ball Skins"}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.dump);
        const nlohmann::json state = dir.ReadJson(e.dump);
        const nlohmann::json* shown = FindObject(state, e.centred);
        ASSERT_NE(shown, nullptr);
        // The page must sit on the centre of the view to within half a pixel, so one left standing
        // between two positions fails.
        EXPECT_NEAR(float((*shown)["screen"][0]), centre, 0.5f);
        EXPECT_EQ(ShownText(state, "Title"), e.title);
    }
}

}  // namespace

TEST(Scenario, NormalStartsLogNoWarningsOrErrors) {
    TempDir dir;
    // The order matters: the second script has no consent tap and relies on the consent that the
    // first start stored in the shared folder.
    const struct {
        const char* what;
        std::string script;
    } starts[] = {{"first start", AgreeAndStart() + "{\"wait\": 1}\n"},
                  {"second start", "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n{\"wait\": 1}\n"}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        // Each start logs to its own file, so lines of the first start cannot be counted for the
        // second.
        const std::string log = dir.File(std::string(start.what) + ".log");
        dir.Write("start.jsonl", start.script);
        const int code = RunProcess(BALLSORT_PLAYER,
                                    {"--headless", "--data-dir", dir.File("data"), "--script", dir.File("start.jsonl"),
                                     "--log", log},
                                    dir.File("stderr.txt"));
        ASSERT_EQ(code, 0) << dir.Read("stderr.txt");
        std::istringstream lines(dir.Read(std::string(start.what) + ".log"));
        // Counts the exempt lines too, as continue still runs the loop's increment. Without the
        // count, an empty log would pass with nothing checked.
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            // The store platform's SDK layer writes all its lines at error level, by its contract.
            const bool storeSdk = line.find("] ZelPlatformSdkManager ->") != std::string::npos ||
                                  line.find("] XiaoMiSdkTool ->") != std::string::npos ||
                                  line.find("] XiaoMiLogin ->") != std::string::npos;
            // So does the ad adapter, whose lines name the mediation SDK or the ad kind.
            const bool adSdk = line.find("UnionAd") != std::string::npos || line.find("Union Ads") != std::string::npos ||
                               line.find("激励视频") != std::string::npos || line.find("RVload") != std::string::npos ||
                               line.find("Interstitial") != std::string::npos ||
                               line.find("banner") != std::string::npos || line.find("Banner") != std::string::npos;
            if (storeSdk || adSdk) continue;
            // rfind with position 0 tests just the start of the line, so a message that mentions
            // "[error]" further on is accepted.
            EXPECT_EQ(line.rfind("[warning]", 0), std::string::npos) << line;
            EXPECT_EQ(line.rfind("[error]", 0), std::string::npos) << line;
        }
        EXPECT_GT(count, 0) << "the log was written";
    }
}
