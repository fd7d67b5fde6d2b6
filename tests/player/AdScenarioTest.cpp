/*
 * Runs the real player headless on generated scripts and checks coins, levels, popups and ads in
 * the JSON snapshots it dumps. WinLevel reads a level's board from the game data, lets Solve find
 * the shortest list of moves and turns it into timed taps. RunPlayer prepares the data folder,
 * writes the script and starts the process; State then loads a snapshot by the name given to Dump.
 * Each test scripts its whole run first and checks only after the player has exited, so every
 * moment of interest needs its own dump.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/GameData.h"
#include "engine/platform/Prefs.h"
#include "support/RunProcess.h"

namespace {

using nlohmann::json;
using Board = std::vector<std::vector<int>>;

// Empty containers are ignored; any other must hold exactly four balls of one colour. So {1,1,1,1}
// beside an empty container is solved, while {1,1} beside {1,1} is not.
bool Solved(const Board& pBoard) {
    for (const auto& balls : pBoard) {
        if (balls.empty()) continue;
        if (balls.size() != 4) return false;
        for (int ball : balls)
            if (ball != balls[0]) return false;
    }
    return true;
}

// The shortest list of moves (from, to) that wins pStart, by breadth-first search.
std::vector<std::pair<int, int>> Solve(const Board& pStart) {
    // Maps each board reached to the board before it and the move between them. It doubles as the
    // visited set, and since a board is entered only when first reached, the recorded way to it is
    // a shortest one.
    std::map<Board, std::pair<Board, std::pair<int, int>>> from;
    std::deque<Board> open{pStart};
    // The start points to itself with a dummy move. The walk back stops at pStart, so that move is
    // never returned.
    from[pStart] = {pStart, {-1, -1}};
    while (!open.empty()) {
        Board board = open.front();
        open.pop_front();
        // Boards leave the queue in order of distance from the start, so the first solved one
        // needs the fewest moves.
        if (Solved(board)) {
            std::vector<std::pair<int, int>> moves;
            // Walks from the solved board back to the start, inserting at the front so the moves
            // come out in playing order. A start that is already solved gives an empty list, the
            // same result as an unsolvable one.
            for (Board at = board; at != pStart; at = from[at].first) moves.insert(moves.begin(), from[at].second);
            return moves;
        }
        for (int i = 0; i < int(board.size()); ++i) {
            if (board[i].empty()) continue;
            for (int j = 0; j < int(board.size()); ++j) {
                // There is no colour check: a ball may go onto any other container holding fewer
                // than four balls.
                if (j == i || board[j].size() >= 4) continue;
                Board next = board;
                next[j].push_back(next[i].back());
                next[i].pop_back();
                // Without this check a ball could move back and forth forever, and a later, longer
                // way could overwrite a shorter one.
                if (from.count(next)) continue;
                // Must come before the push, which moves next away and would leave nothing to use
                // as the key.
                from[next] = {board, {i, j}};
                open.push_back(std::move(next));
            }
        }
    }
    return {};
}

// The packaged table board of pLevel (colour ids, bottom first).
Board TableBoard(int pLevel) {
    GameData& data = GameData::Instance();
    // Loads the level tables once; later calls in the same test process find them filled.
    if (data.AllLevelDic.empty()) data.InitGLD();
    Board board;
    for (const auto& container : data.GetContainerByLevel(pLevel)) {
        board.emplace_back();
        for (const auto& ball : container->AllBalls) board.back().push_back(ball.TypeIndex);
    }
    return board;
}

// dump() without an indent writes the JSON on a single line, so each command takes exactly one
// line of the script.
std::string Line(const json& pCommand) { return pCommand.dump() + "\n"; }
std::string Wait(double pSeconds) { return Line({{"wait", pSeconds}}); }
std::string Tap(const std::string& pTarget) { return Line({{"tap", pTarget}}); }
// The file name matches the one State builds, so a snapshot is written and read under the same
// short name.
std::string Dump(const TempDir& pDir, const std::string& pName) { return Line({{"dump", pDir.File(pName + ".json")}}); }

// Taps that win the table level pLevel; each tap waits for the ball to land.
std::string WinLevel(int pLevel) {
    const auto moves = Solve(TableBoard(pLevel));
    EXPECT_FALSE(moves.empty()) << "level " << pLevel << " has no solution";
    std::string script = Wait(0.5);
    // A move {0, 2} becomes a tap on container 0, 0.5 s of waiting, a tap on container 2 and
    // another 0.5 s. The numbers are positions in the table board, so the scene must number its
    // containers in the same order.
    for (auto [from, to] : moves)
        script += Tap("_Balls/BallContainerControl_" + std::to_string(from)) + Wait(0.5) +
                  Tap("_Balls/BallContainerControl_" + std::to_string(to)) + Wait(0.5);
    // The win sequence, then the result screen's opening and progress fill.
    return script + Line({{"wait_for", "GameResultPopup"}, {"timeout", 10}}) + Wait(3.5);
}

// The extra second after the popup has gone lets the level change happen, so a dump placed right
// after this already shows the next level.
std::string CloseResult() {
    return Tap("GrayBgBtn") + Line({{"wait_gone", "GameResultPopup"}, {"timeout", 5}}) + Wait(1);
}

// Runs the player headless on pScript (and the device profile pProfile when given).
// Starts from consent given on an earlier start, once the game scene is up.
void RunPlayer(const TempDir& pDir, const std::string& pScript, const json& pProfile = json()) {
    std::filesystem::create_directories(pDir.File("data"));
    engine::Prefs::Open(pDir.File("data"));
    engine::Prefs::SetInt("GamePolicyAgreed", 1);
    // Closed before the player starts, as the player works on the same data folder.
    engine::Prefs::Close();
    // The wait for GameManager goes in front of every script, so the first tap can't come before
    // the scene exists.
    pDir.Write("script.jsonl", Line({{"wait_for", "GameManager"}, {"timeout", 10}}) + pScript);
    std::vector<std::string> args{"--headless", "--data-dir", pDir.File("data"), "--script", pDir.File("script.jsonl")};
    // A default-constructed json is null, which means no profile: the player then runs without
    // --device.
    if (!pProfile.is_null()) {
        pDir.Write("device.json", pProfile.dump());
        args.push_back("--device");
        args.push_back(pDir.File("device.json"));
    }
    // A fatal failure here leaves only RunPlayer, not the calling test. The player's error output
    // is cut to 4000 characters to keep the message readable.
    ASSERT_EQ(RunProcess(BALLSORT_PLAYER, args, pDir.File("stderr.txt")), 0) << pDir.Read("stderr.txt").substr(0, 4000);
}

json State(const TempDir& pDir, const std::string& pName) {
    json state = pDir.ReadJson(pName + ".json");
    EXPECT_TRUE(state.is_object()) << pName;
    return state;
}

// pState is const, and nlohmann's operator[] on a const value needs the key to exist, so this
// works only on a complete snapshot.
bool Overlay(const json& pState, const std::string& pName) {
    for (const auto& name : pState["device"]["overlays"])
        if (name == pName) return true;
    return false;
}

// Whether an active object's path ends with pSuffix.
bool ActivePath(const json& pState, const std::string& pSuffix) {
    for (const auto& object : pState["objects"]) {
        const std::string path = object["path"];
        // The length is tested first because the unsigned subtraction would wrap around for a path
        // shorter than the suffix.
        if (path.size() >= pSuffix.size() && path.compare(path.size() - pSuffix.size(), pSuffix.size(), pSuffix) == 0)
            return true;
    }
    return false;
}

// The text of the first active object whose path ends with pSuffix, or "".
std::string TextAt(const json& pState, const std::string& pSuffix) {
    for (const auto& object : pState["objects"]) {
        const std::string path = object["path"];
        // An object whose path matches but which has no text is passed over and the search goes
        // on.
        if (path.size() >= pSuffix.size() && path.compare(path.size() - pSuffix.size(), pSuffix.size(), pSuffix) == 0 &&
            object.contains("text"))
            return object["text"];
    }
    return "";
}

// Compares the object's whole name instead of the end of its path, and returns "" when no object
// of that name has text.
std::string ShownText(const json& pState, const std::string& pName) {
    for (const auto& object : pState["objects"])
        if (object["name"] == pName && object.contains("text")) return object["text"];
    return "";
}

// Lists the outcomes of one kind of ad in the order in which the snapshot holds them, so tests can
// compare whole sequences.
std::vector<std::string> ShownKinds(const json& pState, const std::string& pKind) {
    std::vector<std::string> outcomes;
    for (const auto& entry : pState["device"]["ads"]["shown"])
        if (entry["kind"] == pKind) outcomes.push_back(entry["outcome"]);
    return outcomes;
}

TEST(AdScenario, MultiplierVideoPaysOnceAndSuppressesTheNextInterstitial) {
    TempDir dir;
    // The 15.5 s let the video reach its reward; closing after 3 s, as the next test does, ends as
    // "closed_early". The string is used for both levels.
    const std::string watch = Tap("RvMultiCoinBtn") + Line({{"wait_for", "DeviceAd"}, {"timeout", 3}}) + Wait(15.5) +
                              Tap("DeviceAdClose") + Wait(3.5);
    std::string script = WinLevel(1) + Dump(dir, "result1") + watch + Dump(dir, "paid1") + CloseResult() +
                         Dump(dir, "level2") + WinLevel(2) + watch + CloseResult() + Wait(1) + Dump(dir, "level3") +
                         Tap("ResetBtn") + Wait(1) + Dump(dir, "reset3");
    RunPlayer(dir, script);

    const json result1 = State(dir, "result1"), paid1 = State(dir, "paid1"), level2 = State(dir, "level2"),
               level3 = State(dir, "level3");
    const std::string reward = ShownText(result1, "GainCointText");
    // Checked first because the next line strips one character and parses the rest as a number.
    ASSERT_EQ(reward.rfind('+', 0), 0u) << reward;
    const int base = std::stoi(reward.substr(1));
    const int paid = paid1["game"]["coins"];
    // The data folder is new, so the total is exactly what this win paid. With a reward of "+20",
    // a total of 60 would pass: the remainder is 0 and the factor 3 lies between 2 and 10.
    EXPECT_EQ(paid % base, 0) << paid << " is not a multiple of " << base;
    EXPECT_GE(paid / base, 2);
    EXPECT_LE(paid / base, 10);
    // Closing the screen adds nothing more.
    EXPECT_EQ(level2["game"]["coins"], paid);
    EXPECT_EQ(level2["game"]["level"], 2);
    // The change to level 3 would show an interstitial; the watched video suppresses it.
    EXPECT_EQ(level3["game"]["level"], 3);
    EXPECT_EQ(ShownKinds(level3, "rewarded"), (std::vector<std::string>{"rewarded", "rewarded"}));
    EXPECT_TRUE(ShownKinds(level3, "interstitial").empty());
    EXPECT_FALSE(Overlay(level3, "DeviceInterstitial"));
    // Exactly that one: the next reset shows the interstitial.
    EXPECT_TRUE(Overlay(State(dir, "reset3"), "DeviceInterstitial"));
}

TEST(AdScenario, VideoClosedEarlyPaysNothingAndTheButtonWaitsForTheNextLoad) {
    TempDir dir;
    // The dump 0.6 s after closing must catch the button while no video is ready, and the one 3 s
    // later must find the next video loaded. A loading time outside that window fails the test.
    std::string script = WinLevel(1) + Dump(dir, "before") + Tap("RvMultiCoinBtn") +
                         Line({{"wait_for", "DeviceAd"}, {"timeout", 3}}) + Wait(3) + Tap("DeviceAdClose") + Wait(0.6) +
                         Dump(dir, "closed") + Wait(3) + Dump(dir, "reloaded") + CloseResult() + Dump(dir, "after");
    RunPlayer(dir, script);
    const json before = State(dir, "before"), closed = State(dir, "closed"), reloaded = State(dir, "reloaded"),
               after = State(dir, "after");
    EXPECT_TRUE(ActivePath(before, "RvMultiCoinBtn/EnableUi"));
    EXPECT_EQ(ShownKinds(closed, "rewarded"), std::vector<std::string>{"closed_early"});
    EXPECT_FALSE(Overlay(closed, "DeviceAd"));
    // Still zero because the plain reward is paid only when the result screen closes.
    EXPECT_EQ(closed["game"]["coins"], 0);
    EXPECT_TRUE(ActivePath(closed, "RvMultiCoinBtn/DisableUi")) << "not ready until the next video has loaded";
    EXPECT_TRUE(ActivePath(reloaded, "RvMultiCoinBtn/EnableUi"));
    // The screen still pays its plain coins once when it closes.
    const int base = std::stoi(ShownText(before, "GainCointText").substr(1));
    EXPECT_EQ(after["game"]["coins"], base);
    EXPECT_EQ(after["game"]["level"], 2);
}

TEST(AdScenario, SkipButtonVideoMovesOnWithoutCoinsOrResultScreen) {
    TempDir dir;
    std::string script = WinLevel(1) + CloseResult() + Wait(1) + Dump(dir, "level2") + Tap("RvSkipBtn") +
                         Line({{"wait_for", "DeviceAd"}, {"timeout", 3}}) + Wait(15.5) + Tap("DeviceAdClose") +
                         Wait(2) + Dump(dir, "skipped");
    RunPlayer(dir, script);
    const json level2 = State(dir, "level2"), skipped = State(dir, "skipped");
    EXPECT_EQ(level2["game"]["level"], 2);
    EXPECT_EQ(skipped["game"]["level"], 3);
    EXPECT_EQ(skipped["game"]["stored_level"], 3);
    // Compared with the snapshot before the video, since winning level 1 has already paid some
    // coins.
    EXPECT_EQ(skipped["game"]["coins"], level2["game"]["coins"]);
    EXPECT_EQ(skipped["game"]["popups"], json::array());
    EXPECT_EQ(skipped["game"]["steps"], 0);
}

TEST(AdScenario, NoFillLeavesTheButtonsWaitingAndNothingBreaks) {
    TempDir dir;
    // Makes every kind of ad fail to load. Braces around a single string make a one-element array,
    // so each kind gets a list of outcomes.
    const json profile = {{"ads", {{"rv", {"no_fill"}}, {"banner", {"no_fill"}}, {"fullscreen", {"network_error"}}}}};
    std::string script = WinLevel(1) + Dump(dir, "result") + Tap("RvMultiCoinBtn") + Wait(1) + Dump(dir, "tapped") +
                         CloseResult() + Wait(20) + Dump(dir, "level2");
    RunPlayer(dir, script, profile);
    const json result = State(dir, "result"), tapped = State(dir, "tapped"), level2 = State(dir, "level2");
    EXPECT_TRUE(ActivePath(result, "RvMultiCoinBtn/DisableUi"));
    EXPECT_FALSE(Overlay(tapped, "DeviceAd"));
    // The tap on the waiting button must neither close the result screen nor open another popup.
    EXPECT_EQ(tapped["game"]["popups"], json::array({"GameResultPopup"}));
    // The not-ready tip, in the phone's language.
    const std::string tip = TextAt(tapped, "ZelTipMessage/Tip/Text");
    EXPECT_FALSE(tip.empty());
    // Seeing the text key itself on screen would mean that its translation was not found.
    EXPECT_NE(tip, "txt_rv_tip_not_ready");
    EXPECT_EQ(level2["game"]["level"], 2);
    EXPECT_TRUE(ActivePath(level2, "RvSkipBtn/DisableUi"));
    EXPECT_FALSE(level2["device"]["ads"]["banner_visible"]);
    EXPECT_TRUE(level2["device"]["ads"]["shown"].empty());
}

TEST(AdScenario, BannerClosedComesBackAfterItsPause) {
    TempDir dir;
    // Counted from the tap on the close button, the dumps fall at about 1 s, 59 s and 79 s. The
    // banner must therefore stay away for the first two and be back by the third.
    std::string script = WinLevel(1) + CloseResult() + Line({{"wait_for", "DeviceBanner"}, {"timeout", 10}}) +
                         Dump(dir, "shown") + Tap("DeviceBannerClose") + Wait(1) + Dump(dir, "closed") + Wait(58) +
                         Dump(dir, "paused") + Wait(20) + Dump(dir, "back");
    RunPlayer(dir, script);
    const json shown = State(dir, "shown"), closed = State(dir, "closed"), paused = State(dir, "paused"),
               back = State(dir, "back");
    // Also covers the loop below, which checks nothing when the snapshot has no object named
    // DeviceBanner.
    EXPECT_TRUE(shown["device"]["ads"]["banner_visible"]);
    // The strip lies along the bottom of the screen (540 x 960 pixels).
    for (const auto& object : shown["objects"])
        if (object["name"] == "DeviceBanner") EXPECT_GT(object["screen"][1].get<double>(), 880) << object.dump();
    EXPECT_FALSE(closed["device"]["ads"]["banner_visible"]);
    EXPECT_FALSE(paused["device"]["ads"]["banner_visible"]);
    EXPECT_TRUE(back["device"]["ads"]["banner_visible"]);
    // Two entries: the banner that was closed and a new one that is still showing.
    EXPECT_EQ(ShownKinds(back, "banner"), (std::vector<std::string>{"closed", "showing"}));
}

TEST(AdScenario, InterstitialsFromLevelOneToFive) {
    // Winning level n changes to level n + 1: no interstitial up to level 2, one at every
    // change from then on (the gap is 0 s); each is closed once its close button shows.
    const std::vector<bool> expected{false, true, true, true};
    TempDir dir;
    std::string script;
    for (int level = 1; level <= 4; ++level) {
        // Dumped before the ad is closed, so the snapshot can still show the interstitial on
        // screen.
        script += WinLevel(level) + CloseResult() + Dump(dir, "changed" + std::to_string(level));
        // Entry level - 1 belongs to the change after winning that level: expected[0] is the
        // change to level 2, which has no ad to close. An ad left open would still be there when
        // the next level's taps begin.
        if (expected[level - 1]) script += Wait(3.5) + Tap("DeviceAdClose") + Wait(1);
    }
    script += Dump(dir, "level5");
    RunPlayer(dir, script);
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE("after winning level " + std::to_string(level));
        const json state = State(dir, "changed" + std::to_string(level));
        EXPECT_EQ(state["game"]["level"], level + 1);
        EXPECT_EQ(Overlay(state, "DeviceInterstitial"), expected[level - 1]);
    }
    const json last = State(dir, "level5");
    EXPECT_EQ(last["game"]["level"], 5);
    // One entry for each true in expected, all closed by the script.
    EXPECT_EQ(ShownKinds(last, "interstitial"), (std::vector<std::string>{"closed", "closed", "closed"}));
    EXPECT_TRUE(ShownKinds(last, "rewarded").empty());
}

}  // namespace
