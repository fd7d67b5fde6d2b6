#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProcess.h"

namespace {

// Whether every container of a dumped board is empty or holds four balls of one colour.
bool AllFinished(const nlohmann::json& pBoard) {
    for (const auto& balls : pBoard) {
        if (balls.empty()) continue;
        if (balls.size() != 4) return false;
        for (const auto& ball : balls)
            if (ball != balls[0]) return false;
    }
    return true;
}

TEST(Scenario, TutorialTapsSolveTheFirstLevel) {
    TempDir dir;
    const std::string state = dir.File("state.json");
    // Containers 1 to 3 from the left, as the tutorial names them; each tap waits for the ball
    // animation to hand input back.
    const int taps[] = {1, 3, 1, 3, 2, 1, 2, 3, 2, 1, 2, 3};
    std::string script = "{\"wait\": 0.5}\n";
    for (int container : taps)
        script += "{\"tap\": \"_Balls/BallContainerControl_" + std::to_string(container - 1) + "\"}\n{\"wait\": 0.5}\n";
    script += "{\"wait\": 1}\n{\"dump\": \"" + state + "\"}\n";
    dir.Write("script.jsonl", script);

    const int code = RunProcess(BALLSORT_PLAYER,
                                {"--headless", "--data-dir", dir.File("data"), "--script", dir.File("script.jsonl")},
                                dir.File("stderr.txt"));
    ASSERT_EQ(code, 0) << dir.Read("stderr.txt");
    const nlohmann::json s = dir.ReadJson("state.json");
    ASSERT_TRUE(s.is_object()) << dir.Read("stderr.txt");
    const nlohmann::json& game = s["game"];
    EXPECT_EQ(s["scene"], 1);
    EXPECT_EQ(game["level"], 1);
    ASSERT_EQ(game["board"].size(), 3u);
    EXPECT_TRUE(AllFinished(game["board"])) << game["board"].dump();
    EXPECT_EQ(game["steps"], 12);
    EXPECT_EQ(game["selected"], nullptr);
    EXPECT_EQ(game["stored_level"], 2);
    EXPECT_EQ(s["prefs"]["curLevel"], 2);
}

}  // namespace
