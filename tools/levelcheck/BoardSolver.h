#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/levelcheck/BoardRules.h"

// Finds a sequence of moves that solves a board under the game's rules: the top ball of any
// container may go onto any other container holding fewer than 4 balls; the board is solved when
// every container is empty or holds 4 balls of one colour. The search is a weighted best-first
// search over board states (containers taken as an unordered set) with a visited set, so it ends
// either with a solution, with proof that none exists, or at its expansion limit. The solution is
// valid but not necessarily the shortest. Deterministic: the same board gives the same answer.
// Solve may run on several threads at once; each thread keeps its search memory for its next
// Solve.
class BoardSolver {
public:
    enum class Outcome { Solved, Unsolvable, LimitReached, BadBoard };

    struct Result {
        Outcome State = Outcome::BadBoard;
        // The moves, in the board's own slot numbers (0-based), when State is Solved.
        std::vector<BallMove> Moves;
        // States taken from the queue and expanded.
        std::int64_t Expanded = 0;
        // Why the board could not be searched, when State is BadBoard.
        std::string Error;
    };

    // pMaxExpanded bounds the work per board; pWeight (1 to 100, clamped) weighs the estimate
    // of the moves still needed against the moves made so far: larger values search more
    // greedily, faster and with longer solutions.
    explicit BoardSolver(std::int64_t pMaxExpanded = 1'000'000, int pWeight = 2);

    // Searches pBoard. Boards with more than 16 containers, more than 4 balls in a container or
    // colour ids outside 1 to 15 are answered BadBoard.
    Result Solve(const Board& pBoard) const;

    // A lower bound on the moves pBoard still needs: every ball must move at least once except
    // the bottom run of one container per colour.
    static int LowerBound(const Board& pBoard);

    static const char* OutcomeName(Outcome pOutcome);

private:
    std::int64_t m_MaxExpanded;
    int m_Weight;
};
