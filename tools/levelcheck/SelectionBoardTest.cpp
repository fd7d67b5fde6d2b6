/*
 * Runs press sequences on a SelectionBoard and compares the end state: balls, step count,
 * selection and winning move. Each case starts from a fresh board, so the counters begin at zero.
 * The expected steps count lifts, drops and moves alike, so a lift followed by a move gives 2.
 */
#include <gtest/gtest.h>

#include "tools/levelcheck/SelectionBoard.h"

namespace {

TEST(SelectionBoardTest, FollowsTheSelectionRules) {
    struct Case {
        const char* Name;
        Board Start;
        std::vector<int> Presses;  // 0-based containers
        Board After;
        int Steps;
        int Selected;
        int WonAtMove;
    };
    // In the solved start, the first move takes a 1 away to container 2 and the second brings it
    // back. The win is therefore recorded at move 2, after 4 steps, and not at the start.
    const Case cases[] = {
        {"empty container, nothing selected", {{1}, {}}, {1}, {{1}, {}}, 0, -1, 0},
        {"lift", {{1, 2}, {}}, {0}, {{1, 2}, {}}, 1, 0, 0},
        {"lift and drop back", {{1, 2}, {}}, {0, 0}, {{1, 2}, {}}, 2, -1, 0},
        {"lift and move", {{1, 2}, {}}, {0, 1}, {{1}, {2}}, 2, -1, 0},
        {"move onto another colour", {{1, 2}, {1}}, {0, 1}, {{1}, {1, 2}}, 2, -1, 0},
        {"full destination drops back", {{1}, {2, 2, 2, 1}}, {0, 1}, {{1}, {2, 2, 2, 1}}, 2, -1, 0},
        {"press outside the board", {{1}, {}}, {5}, {{1}, {}}, 0, -1, 0},
        {"solved start wins only after a move",
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {}},
         {0, 2, 2, 0},
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {}},
         4,
         -1,
         2},
        {"win on the completing move", {{1, 1, 1}, {1}, {}}, {1, 0}, {{1, 1, 1, 1}, {}, {}}, 2, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SelectionBoard board(c.Start);
        for (int press : c.Presses) board.Press(press);
        EXPECT_EQ(board.Balls(), c.After);
        EXPECT_EQ(board.Steps(), c.Steps);
        EXPECT_EQ(board.Selected(), c.Selected);
        EXPECT_EQ(board.WonAtMove(), c.WonAtMove);
        // IsSelect uses a checked index, so asking it about -1 would throw.
        if (c.Selected >= 0) {
            EXPECT_TRUE(board.IsSelect(c.Selected));
        }
    }
}

}  // namespace
