#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "support/RunProcess.h"
#include "tools/levelcheck/BoardSolver.h"

namespace {

// A player who accepted the consent on an earlier start and is past the tutorial.
void SeedReturningPlayer(const std::string& pDataDir) {
    std::filesystem::create_directories(pDataDir);
    engine::Prefs::Open(pDataDir);
    engine::Prefs::SetInt("GamePolicyAgreed", 1);
    engine::Prefs::SetInt("CurFtueStep", 12);
    engine::Prefs::Close();
}

// Runs the player on the data folder with a script that starts once the game scene is up; the
// exit code.
int Play(const TempDir& pDir, const std::string& pScript) {
    pDir.Write("script.jsonl",
               "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n" + pScript + "{\"quit\": true}\n");
    return RunProcess(BALLSORT_PLAYER,
                      {"--headless", "--data-dir", pDir.File("data"), "--script", pDir.File("script.jsonl")},
                      pDir.File("stderr.txt"));
}

std::vector<nlohmann::json> CollectedEvents(const TempDir& pDir) {
    std::vector<nlohmann::json> events;
    std::ifstream in(pDir.File("data/analytics.jsonl"));
    std::string line;
    while (std::getline(in, line)) events.push_back(nlohmann::json::parse(line));
    return events;
}

// What an event says, in one line: key, then its label or its attributes.
std::string Describe(const nlohmann::json& pEvent) {
    std::string text = pEvent["key"].get<std::string>();
    if (pEvent.contains("value")) text += " " + pEvent["value"].get<std::string>();
    if (pEvent.contains("attributes"))
        for (const auto& [key, value] : pEvent["attributes"].items())
            text += " " + key + "=" + value.get<std::string>();
    return text;
}

// Levels 1 to 3, each played in its own run of the player: a first run looks at the board, the
// second solves it and closes the result screen. Every run starts and ends a session.
TEST(AnalyticsScenario, LevelsOneToThreeLeaveTheirEventsInOrderInTheCollector) {
    TempDir dir;
    SeedReturningPlayer(dir.File("data"));
    std::vector<int> steps;
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(Play(dir, "{\"wait\": 0.5}\n{\"dump\": \"" + dir.File("board.json") + "\"}\n"), 0)
            << dir.Read("stderr.txt");
        const nlohmann::json state = dir.ReadJson("board.json");
        ASSERT_EQ(state["game"]["level"], level);
        Board board = state["game"]["board"].get<Board>();
        const BoardSolver::Result solved = BoardSolver().Solve(board);
        ASSERT_EQ(solved.State, BoardSolver::Outcome::Solved);
        std::string script = "{\"wait\": 0.5}\n";
        for (const BallMove& move : solved.Moves)
            for (int container : {move.From, move.To})
                script += "{\"tap\": \"_Balls/BallContainerControl_" + std::to_string(container) +
                          "\"}\n{\"wait\": 0.5}\n";
        script += "{\"wait_for\": \"GameResultPopup\", \"timeout\": 10}\n{\"wait\": 3.5}\n"
                  "{\"tap\": \"GrayBgBtn\"}\n{\"wait_gone\": \"GameResultPopup\", \"timeout\": 5}\n"
                  "{\"wait\": 1.0}\n{\"dump\": \"" + dir.File("after.json") + "\"}\n";
        ASSERT_EQ(Play(dir, script), 0) << dir.Read("stderr.txt");
        // The step counter counts both taps of a move.
        steps.push_back(2 * static_cast<int>(solved.Moves.size()));
        // The snapshot shows the client's queue: everything so far is either queued or sent.
        const nlohmann::json analytics = dir.ReadJson("after.json")["device"]["analytics"];
        ASSERT_TRUE(analytics.is_object());
        EXPECT_EQ(analytics["queued"].get<int>() + analytics["sent"].get<int>(), (std::array{17, 40, 67}[level - 1]));
        EXPECT_LE(analytics["last"].size(), 50u);
    }

    const std::vector<nlohmann::json> events = CollectedEvents(dir);
    std::vector<std::string> seen;
    long long previousId = 0;
    for (const auto& event : events) {
        EXPECT_GT(event["id"].get<long long>(), previousId) << "ids ascend and are never repeated";
        previousId = event["id"].get<long long>();
        EXPECT_EQ(event["channel"], events.front()["channel"]) << "one channel per installation";
        seen.push_back(Describe(event));
    }

    // Each run: four login labels, then (when a level was won) four level labels, then four
    // logout labels. The coin counts and times are whatever the run had; the rest is exact.
    // The ads come in between: the banner is asked for when level 2, the first ad level, is
    // reached and at every start beyond it; from level 3 on a level change shows an
    // interstitial (the Xiaomi channel's), reported under the new board's place. The banner
    // asked for at level 3's start loads 6.5 s into the run, during the win sequence, and both
    // the level controller and the auto banner report it.
    std::vector<std::string> expected;
    auto session = [&](const std::string& pEvent, int pSession) {
        expected.push_back(pEvent + " SessionNum_" + std::to_string(pSession));
        expected.push_back(pEvent + " TotalTime_");
        expected.push_back(pEvent + " Coin_");
        expected.push_back(pEvent + " PlayedTime_");
    };
    const std::string bannerRequest = "BannerAds Request=Request";
    int run = 0;
    size_t firstWinLogoutCoin = 0;
    for (int level = 1; level <= 3; ++level) {
        session("GameLogin", ++run);
        if (level == 3) expected.push_back(bannerRequest);
        session("GameLogout", run);
        session("GameLogin", ++run);
        if (level == 3) expected.push_back(bannerRequest);
        const std::string key = " Level_" + std::to_string(level) + "=";
        expected.push_back("LevelFinished" + key + "SessionNum_" + std::to_string(run));
        expected.push_back("LevelFinished" + key + "UsedTime_");
        expected.push_back("LevelFinished" + key + "StepNum_" + std::to_string(steps[size_t(level - 1)]));
        expected.push_back("LevelFinished" + key + "Reason_Played");
        if (level == 1) expected.push_back(bannerRequest);
        if (level == 3) expected.insert(expected.end(), 2, "BannerAds Loaded=Loaded");
        if (level >= 2) {
            const std::string place = "Level_" + std::to_string(level + 1);
            for (const std::string step : {"LevelChanged=", "Play=", "Showed="})
                expected.push_back("FullScreenAds " + step + place);
        }
        session("GameLogout", run);
        if (level == 1) firstWinLogoutCoin = expected.size() - 2;
    }
    ASSERT_EQ(seen.size(), expected.size()) << dir.Read("data/analytics.jsonl");
    for (size_t i = 0; i < seen.size(); ++i) {
        const bool open = expected[i].back() == '_';
        if (open) {
            EXPECT_EQ(seen[i].rfind(expected[i], 0), 0u) << "event " << i << ": " << seen[i];
        } else {
            EXPECT_EQ(seen[i], expected[i]) << "event " << i;
        }
    }
    // A won level pays coins: the next session starts with the coins the last one ended with.
    // (the next run's login follows the logout's four labels)
    EXPECT_EQ(seen[firstWinLogoutCoin + 4],
              "GameLogin" + seen[firstWinLogoutCoin].substr(std::string("GameLogout").size()));
    EXPECT_NE(seen[firstWinLogoutCoin], "GameLogout Coin_0");
}

}  // namespace
