/*
 * Pins down three static checks of LevelCheck without loading the packaged tables. Small hand-made
 * boards go through TutorialProblems and ProveAll, and settings text goes through a GameGldBase
 * into SettingsProblems. The first two tests are tables of named cases, and SCOPED_TRACE puts the
 * case name into a failure message. The last test takes a one-thread run as the reference for runs
 * on more threads.
 */
#include <gtest/gtest.h>

#include "data/GameGldBase.h"
#include "tools/levelcheck/LevelCheck.h"

namespace {

// Containers count from 1, and each pair of presses is one lift and one move, so the twelve
// presses make six moves.
const std::vector<std::int32_t> kTutorialSteps = {1, 3, 1, 3, 2, 1, 2, 3, 2, 1, 2, 3};

TEST(LevelCheckTest, TutorialMustWinOnTheLastPress) {
    struct Case {
        const char* Name;
        Board Start;
        const char* Problem;  // "" for none, else a part of the only problem
    };
    // In the second case the fifth move, 2->1, leaves {1,1,1,1}, {} and {2,2,2,2}, so the win
    // comes at press 10 with two presses left over.
    const Case cases[] = {
        {"wins at press 12", {{1, 1, 2, 2}, {2, 1, 2, 1}, {}}, ""},
        {"wins at press 10", {{1, 1, 2, 2}, {1, 2, 1}, {2}}, "won at press 10"},
        {"never wins", {{1, 2, 1, 2}, {2, 1, 2, 1}, {}}, "unsolved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto problems = LevelCheck::TutorialProblems(c.Start, kTutorialSteps);
        if (std::string(c.Problem).empty()) {
            EXPECT_TRUE(problems.empty());
        } else {
            // ASSERT ends the test here, since front() on an empty vector is undefined.
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(problems.front().find(c.Problem), std::string::npos) << problems.front();
        }
    }
}

TEST(LevelCheckTest, ChecksTheSettingsRows) {
    // The coin range is quoted because its comma would otherwise split it into two cells.
    const std::string good =
        "Unlock Ball Price,100\nWathch Rv Reward,50\nMultiCoin Per Level,15\nMultiCoin Factor,10\n"
        "Coin Gain Per Level,\"10,20\"\nUnlock Container F,10%\nLevelName\n";
    struct Case {
        const char* Name;
        std::string Text;
        std::size_t Problems;
    };
    // Each variant row goes in front of the complete valid set, so the valid row of the same name
    // further down must not hide a bad one. With only the header left, each of the six settings
    // counts as one problem.
    const Case cases[] = {
        {"valid", good, 0},
        {"single coin value", "Coin Gain Per Level,15\n" + good, 0},
        {"range backwards", "Coin Gain Per Level,\"20,10\"\n" + good, 1},
        {"percent without sign", "Unlock Container F,10\n" + good, 1},
        {"price not a number", "Unlock Ball Price,lots\n" + good, 1},
        {"everything missing", "LevelName\n", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GameGldBase table;
        table.Init("settings", c.Text);
        EXPECT_EQ(LevelCheck::SettingsProblems(table).size(), c.Problems);
    }
}

}  // namespace

namespace {

// Proving on many threads answers exactly as on one, in board order.
TEST(LevelCheckTest, ProofsDoNotDependOnTheThreadCount) {
    const std::vector<Board> boards = {
        {{1, 1, 2, 2}, {2, 1, 2, 1}, {}},
        {{1, 2, 1, 2}, {2, 1, 2, 1}, {}, {}},
        {{1, 2, 3, 1}, {2, 3, 1, 2}, {3, 1, 2, 3}, {}, {}},
        {{1, 2}, {2, 1}},  // unsolvable: two balls of each colour
        {{1, 1, 1, 1}, {2, 2, 2, 2}},
    };
    const BoardSolver solver;
    const auto one = LevelCheck::ProveAll(solver, boards, 1);
    ASSERT_EQ(one.size(), boards.size());
    EXPECT_TRUE(one[0].Problem.empty());
    EXPECT_FALSE(one[3].Problem.empty());
    // 16 threads outnumber the five boards, which covers threads that find no work.
    for (int threads : {2, 4, 16}) {
        const auto many = LevelCheck::ProveAll(solver, boards, threads);
        ASSERT_EQ(many.size(), boards.size());
        for (std::size_t i = 0; i < boards.size(); ++i) {
            SCOPED_TRACE("board " + std::to_string(i) + ", " + std::to_string(threads) + " threads");
            EXPECT_EQ(many[i].Problem, one[i].Problem);
            EXPECT_EQ(many[i].Result.Moves, one[i].Result.Moves);
            EXPECT_EQ(many[i].Result.Expanded, one[i].Result.Expanded);
        }
    }
    // No boards must give no proofs, also when the thread count is left to the machine.
    EXPECT_TRUE(LevelCheck::ProveAll(solver, {}, 0).empty());
}

}  // namespace
