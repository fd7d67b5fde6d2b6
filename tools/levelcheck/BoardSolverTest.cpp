#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>

#include "tools/levelcheck/BoardSolver.h"
#include "tools/levelcheck/LevelCheck.h"

namespace {

using Outcome = BoardSolver::Outcome;

// Breadth-first search over every legal move with no pruning, boards equal up to container order
// seen once: the reference answer.
Board Sorted(Board pBoard) {
    std::sort(pBoard.begin(), pBoard.end());
    return pBoard;
}

bool SolvableByBruteForce(const Board& pBoard) {
    std::set<Board> seen{Sorted(pBoard)};
    std::deque<Board> open{pBoard};
    while (!open.empty()) {
        Board board = std::move(open.front());
        open.pop_front();
        if (BoardRules::IsWon(board)) return true;
        for (int from = 0; from < static_cast<int>(board.size()); ++from)
            for (int to = 0; to < static_cast<int>(board.size()); ++to) {
                if (!BoardRules::CanMove(board, {from, to})) continue;
                Board next = board;
                BoardRules::Apply(next, {from, to});
                if (seen.insert(Sorted(next)).second) open.push_back(next);
            }
    }
    return false;
}

TEST(BoardSolverTest, AnswersFixedBoards) {
    struct Case {
        const char* Name;
        Board Start;
        Outcome Expected;
        int Moves;  // -1: any length
    };
    const Case cases[] = {
        {"already solved", {{1, 1, 1, 1}, {}}, Outcome::Solved, 0},
        {"one move", {{1, 1, 1}, {1}, {2, 2, 2, 2}}, Outcome::Solved, 1},
        {"no free slot", {{1, 2, 1, 2}, {2, 1, 2, 1}}, Outcome::Unsolvable, -1},
        {"two colours, one empty", {{1, 2, 1, 2}, {2, 1, 2, 1}, {}}, Outcome::Solved, -1},
        {"tutorial board", {{1, 1, 2, 2}, {2, 1, 2, 1}, {}}, Outcome::Solved, -1},
        {"a colour three times", {{1, 1, 1}, {2, 2, 2, 2}}, Outcome::Unsolvable, -1},
        {"five balls", {{1, 1, 1, 1, 1}, {}}, Outcome::BadBoard, -1},
        {"colour 0", {{0, 1}, {}}, Outcome::BadBoard, -1},
    };
    const BoardSolver solver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto result = solver.Solve(c.Start);
        EXPECT_EQ(result.State, c.Expected);
        if (c.Moves >= 0) {
            EXPECT_EQ(static_cast<int>(result.Moves.size()), c.Moves);
        }
        if (c.Expected == Outcome::Solved) {
            std::string problem;
            LevelCheck::Prove(solver, c.Start, problem);
            EXPECT_EQ(problem, "");
        }
    }
}

TEST(BoardSolverTest, StopsAtItsLimit) {
    const Board board = {{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 4, 1, 3}, {3, 1, 4, 2}, {}, {}};
    EXPECT_EQ(BoardSolver(1).Solve(board).State, Outcome::LimitReached);
}

// The pruning must never turn a solvable board into an unsolvable one.
TEST(BoardSolverTest, AgreesWithBruteForceOnSmallBoards) {
    std::mt19937 rng(5);
    const BoardSolver solver;
    int solvable = 0;
    for (int round = 0; round < 160; ++round) {
        // Two colours in three or four containers: small enough for the reference search.
        const int colours = 2;
        const int containers = 3 + round % 2;
        std::vector<int> balls;
        for (int c = 1; c <= colours; ++c) balls.insert(balls.end(), 4, c);
        std::shuffle(balls.begin(), balls.end(), rng);
        Board board(containers);
        // Deal at random into containers with room, so the free slots scatter.
        for (int ball : balls) {
            int to;
            do {
                to = static_cast<int>(rng() % containers);
            } while (board[to].size() >= 4);
            board[to].push_back(ball);
        }
        const bool expected = SolvableByBruteForce(board);
        solvable += expected ? 1 : 0;
        const auto result = solver.Solve(board);
        EXPECT_EQ(result.State == Outcome::Solved, expected) << BoardRules::ToText(board);
        EXPECT_NE(result.State, Outcome::LimitReached);
    }
    EXPECT_GT(solvable, 0);
}

TEST(BoardSolverTest, LowerBoundCountsBallsThatMustMove) {
    struct Case {
        Board Start;
        int Bound;
    };
    const Case cases[] = {
        {{{1, 1, 1, 1}, {}}, 0},
        {{{1, 1, 2, 2}, {2, 2, 1, 1}, {}}, 4},
        {{{1, 2}, {1, 1, 2}, {2, 2}, {1}}, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(BoardSolver::LowerBound(c.Start), c.Bound) << BoardRules::ToText(c.Start);
}

}  // namespace
