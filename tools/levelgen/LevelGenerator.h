#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "tools/levelcheck/BoardRules.h"
#include "tools/levelcheck/BoardSolver.h"

// Builds the authored levels: level 1 is the tutorial board, every later level a shuffled board
// that the solver proves solvable with a solution length close to the level's target. Levels
// come in tiers of fixed size (colours, containers, empty containers); within a tier the target
// rises linearly from the previous tier's target to its own, so the solution lengths climb
// without jumps while the boards grow and their free space shrinks. Same seed, same levels.
class LevelGenerator {
public:
    // A run of levels sharing one board size.
    struct Tier {
        int Colours;
        int Containers;
        // Containers that start empty; the free slots left over are spread over the others.
        int Empty;
        int Levels;
        // Solution length reached at the tier's last level; about the typical length of a fully
        // shuffled board of this size.
        int TargetMoves;
    };

    struct Level {
        int Number = 0;
        Board Start;
        int Moves = 0;
        std::int64_t Expanded = 0;
        double Target = 0;
        // Candidates tried before this one was kept.
        int Attempts = 0;
    };

    explicit LevelGenerator(std::uint64_t pSeed);

    // The tiers of levels 2 onwards, in level order.
    static const std::vector<Tier>& Tiers();
    // Level 1: the board that the tutorial's twelve presses solve exactly.
    static Board TutorialBoard();

    // Levels 1 to 1 + the sum of the tiers' levels, in order.
    std::vector<Level> Generate();

private:
    Board Candidate(const Tier& pTier, int pSwaps);
    std::size_t Below(std::size_t pCount);

    std::mt19937_64 m_Random;
    BoardSolver m_Solver;
};
