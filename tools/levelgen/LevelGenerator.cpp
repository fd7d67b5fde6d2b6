#include "tools/levelgen/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/Log.h"

namespace {

// The ball count of a board from its tier, for the swap range.
int Balls(const LevelGenerator::Tier& pTier) { return pTier.Colours * BoardRules::Capacity; }

bool HasFinishedStack(const Board& pBoard) {
    return std::any_of(pBoard.begin(), pBoard.end(),
                       [](const auto& c) { return !c.empty() && BoardRules::IsFinished(c); });
}

}  // namespace

LevelGenerator::LevelGenerator(std::uint64_t pSeed) : m_Random(pSeed) {}

const std::vector<LevelGenerator::Tier>& LevelGenerator::Tiers() {
    // Two empty containers while the player learns, then one empty container with the rest of
    // the free space scattered, then a single container's worth of space, and at the end no
    // empty container at all.
    static const std::vector<Tier> tiers = {
        {2, 4, 2, 3, 6},      {3, 5, 2, 6, 11},     {4, 6, 2, 8, 14},     {5, 7, 2, 10, 18},
        {6, 8, 2, 12, 22},    {7, 9, 2, 12, 27},    {8, 10, 2, 14, 32},   {9, 11, 1, 14, 38},
        {10, 12, 1, 14, 42},  {11, 12, 1, 18, 55},  {12, 13, 1, 18, 62},  {13, 14, 1, 20, 66},
        {14, 15, 1, 22, 72},  {14, 15, 0, 28, 76},
    };
    return tiers;
}

Board LevelGenerator::TutorialBoard() {
    // The presses move 1->3, 1->3, 2->1, 2->3, 2->1, 2->3: container 1 keeps its two 1s and
    // gets the two 1s of container 2, container 3 collects the 2s, and the board is won with the
    // sixth move, when container 2 gives up its last ball.
    return {{1, 1, 2, 2}, {2, 1, 2, 1}, {}};
}

std::size_t LevelGenerator::Below(std::size_t pCount) {
    // Rejection keeps the draw uniform and the same on every platform.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % pCount;
    std::uint64_t value;
    do value = m_Random();
    while (value >= limit);
    return static_cast<std::size_t>(value % pCount);
}

Board LevelGenerator::Candidate(const Tier& pTier, int pSwaps) {
    std::vector<int> palette;
    for (int c = 1; c <= BoardRules::MaxColour; ++c) palette.push_back(c);
    for (std::size_t i = palette.size() - 1; i > 0; --i) std::swap(palette[i], palette[Below(i + 1)]);

    // Start from the balls grouped by colour, shifted so that the groups straddle containers,
    // and mix them with pSwaps random exchanges: few exchanges leave long runs, many give a
    // full shuffle.
    std::vector<int> balls;
    for (int c = 0; c < pTier.Colours; ++c) balls.insert(balls.end(), BoardRules::Capacity, palette[c]);
    std::rotate(balls.begin(), balls.begin() + static_cast<long>(Below(BoardRules::Capacity)), balls.end());
    for (int s = 0; s < pSwaps; ++s) std::swap(balls[Below(balls.size())], balls[Below(balls.size())]);

    std::vector<int> sizes(pTier.Containers, BoardRules::Capacity);
    for (int e = 0; e < pTier.Empty; ++e) sizes[e] = 0;
    int free = pTier.Containers * BoardRules::Capacity - static_cast<int>(balls.size()) -
               pTier.Empty * BoardRules::Capacity;
    while (free > 0) {
        const std::size_t at = static_cast<std::size_t>(pTier.Empty) + Below(sizes.size() - pTier.Empty);
        if (sizes[at] <= 1) continue;
        --sizes[at];
        --free;
    }

    Board board;
    std::size_t next = 0;
    for (int size : sizes) {
        auto& container = board.emplace_back();
        for (int b = 0; b < size; ++b) container.push_back(balls[next++]);
    }
    for (std::size_t i = board.size() - 1; i > 0; --i) std::swap(board[i], board[Below(i + 1)]);
    return board;
}

std::vector<LevelGenerator::Level> LevelGenerator::Generate() {
    std::vector<Level> levels;
    std::set<Board> seen;

    Level tutorial;
    tutorial.Number = 1;
    tutorial.Start = TutorialBoard();
    const auto tutorialResult = m_Solver.Solve(tutorial.Start);
    tutorial.Moves = static_cast<int>(tutorialResult.Moves.size());
    tutorial.Expanded = tutorialResult.Expanded;
    tutorial.Target = tutorial.Moves;
    seen.insert(BoardRules::NormalForm(tutorial.Start));
    levels.push_back(tutorial);

    double previousTarget = Tiers().front().TargetMoves - 1;
    for (const auto& tier : Tiers()) {
        const int maxSwaps = 3 * Balls(tier);
        int swaps = Balls(tier) / 2;
        for (int j = 0; j < tier.Levels; ++j) {
            Level level;
            level.Number = static_cast<int>(levels.size()) + 1;
            level.Target = previousTarget + (tier.TargetMoves - previousTarget) * (j + 1) / tier.Levels;
            double tolerance = std::max(1.0, std::round(level.Target * 0.05));
            while (true) {
                ++level.Attempts;
                // A level whose band proves hard to hit gets a slightly wider one.
                if (level.Attempts % 4000 == 0) {
                    tolerance += 1;
                    engine::Log::Warning("level " + std::to_string(level.Number) + ": widening the band to +-" +
                                         std::to_string(static_cast<int>(tolerance)));
                }
                const int tried = std::clamp(swaps + static_cast<int>(Below(5)) - 2, 0, maxSwaps);
                Board board = Candidate(tier, tried);
                if (!BoardRules::LevelProblems(board).empty() || HasFinishedStack(board)) continue;
                Board form = BoardRules::NormalForm(board);
                if (seen.count(form)) continue;
                const auto result = m_Solver.Solve(board);
                if (result.State != BoardSolver::Outcome::Solved) continue;
                const int moves = static_cast<int>(result.Moves.size());
                if (moves < level.Target - tolerance) {
                    swaps = std::min(maxSwaps, swaps + 1 + swaps / 10);
                    continue;
                }
                if (moves > level.Target + tolerance) {
                    swaps = std::max(0, swaps - 1 - swaps / 10);
                    continue;
                }
                level.Start = std::move(board);
                level.Moves = moves;
                level.Expanded = result.Expanded;
                seen.insert(std::move(form));
                break;
            }
            levels.push_back(std::move(level));
        }
        previousTarget = tier.TargetMoves;
    }
    return levels;
}
