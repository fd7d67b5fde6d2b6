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

// The level generator picks boards by the length of the solution found, so the search order is
// part of the packaged tables: these boards (levels and random boards of the game's generator)
// must keep the solution length and effort they had when the tables were made. The rows run in
// order on one thread, so each search also starts from memory the one before it left behind,
// one of them stopped half way by its limit.
TEST(BoardSolverTest, KeepsItsSearchOrder) {
    const Board level3 = {{}, {3, 3, 3, 10}, {}, {10, 10, 3, 10}};
    const Board level28 = {{}, {1, 13, 2, 13}, {12, 2, 2, 1}, {12, 12, 4, 2}, {4, 13, 4, 12}, {1, 1, 4, 13}, {}};
    const Board level57 = {{},           {14, 11, 8, 11}, {6, 8, 14, 6}, {8, 6, 3, 1},   {},
                           {3, 14, 14, 3}, {2, 6, 2, 11},   {1, 1, 1, 2},  {7, 7, 7, 11}, {3, 7, 2, 8}};
    const Board level194 = {{10, 2, 5, 7}, {9, 3, 7, 13},  {8, 13, 10, 1}, {6, 2, 11, 11}, {6, 9, 1, 8},
                            {5, 14, 13, 8}, {9, 6, 3},      {14, 14, 3, 6}, {3, 1, 9, 12},  {14, 5, 13},
                            {10, 11, 7, 7}, {1, 10, 12, 4}, {4, 12, 12},    {4, 2, 5},      {4, 8, 11, 2}};
    const Board random5 = {{1, 4, 3, 2},   {8, 13, 7, 2},  {14, 3, 2, 4},   {9, 4, 14, 8},  {10, 5, 8, 1},
                           {},             {6, 9, 13, 13}, {11, 14, 10, 8}, {6, 12, 4, 9},  {1, 7, 3, 1},
                           {11, 6, 7, 9},  {7, 5, 5, 11},  {12, 14, 10, 2}, {11, 10, 6, 13}, {12, 12, 5, 3}};
    const Board random2771 = {{13, 4, 7, 6},  {},            {3, 6, 14, 4},  {7, 5, 8, 6},   {5, 9, 10, 10},
                              {10, 14, 11, 8}, {4, 11, 3, 7}, {12, 13, 9, 12}, {13, 14, 12, 9}, {10, 8, 4, 14},
                              {2, 6, 3, 2},   {7, 9, 11, 5},  {12, 11, 5, 8}, {},             {2, 3, 2, 13}};
    struct Case {
        const char* Name;
        const Board* Start;
        std::int64_t Limit;
        int Weight;
        Outcome Expected;
        int Moves;
        std::int64_t Expanded;
    };
    const Case cases[] = {
        {"level 3", &level3, 1'000'000, 2, Outcome::Solved, 5, 6},
        {"level 28", &level28, 1'000'000, 2, Outcome::Solved, 18, 36},
        {"level 194", &level194, 1'000'000, 2, Outcome::Solved, 79, 22365},
        {"level 57", &level57, 1'000'000, 2, Outcome::Solved, 29, 49},
        {"level 194, stopped", &level194, 100, 2, Outcome::LimitReached, 0, 100},
        {"random board 5", &random5, 1'000'000, 2, Outcome::Solved, 71, 3200},
        {"random board 2771, two empty", &random2771, 1'000'000, 2, Outcome::Solved, 63, 4399},
        {"level 57, weight 1", &level57, 1'000'000, 1, Outcome::Solved, 24, 3303},
        {"level 194, weight 3", &level194, 1'000'000, 3, Outcome::Solved, 77, 4114},
        {"level 57 again", &level57, 1'000'000, 2, Outcome::Solved, 29, 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const BoardSolver solver(c.Limit, c.Weight);
        std::string problem;
        const auto result = LevelCheck::Prove(solver, *c.Start, problem);
        EXPECT_EQ(result.State, c.Expected);
        EXPECT_EQ(static_cast<int>(result.Moves.size()), c.Moves);
        EXPECT_EQ(result.Expanded, c.Expanded);
        if (c.Expected == Outcome::Solved) {
            EXPECT_EQ(problem, "");
        }
    }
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
