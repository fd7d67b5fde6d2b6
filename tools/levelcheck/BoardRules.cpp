/*
 * Applies the move, finishing and authoring rules to plain vectors, where index 0 is the bottom
 * ball and back() the top one. The functions share no state; a caller clears a move with CanMove
 * before Apply changes the board in place. LevelProblems rests on IsWon, which asks IsFinished
 * about the containers, while NormalForm and ToText build new values and leave their argument
 * alone.
 */
#include "tools/levelcheck/BoardRules.h"

#include <algorithm>
#include <map>

bool BoardRules::IsFull(const std::vector<int>& pContainer) { return pContainer.size() > 3; }

bool BoardRules::IsFinished(const std::vector<int>& pContainer) {
    if (pContainer.empty()) return true;
    // One colour is not enough: [2 2] is unfinished until it holds four.
    if (pContainer.size() < static_cast<std::size_t>(Capacity)) return false;
    return std::all_of(pContainer.begin(), pContainer.end(), [&](int c) { return c == pContainer.front(); });
}

bool BoardRules::IsWon(const Board& pBoard) {
    // all_of is true for an empty range, so a board without containers has to be ruled out first.
    return !pBoard.empty() && std::all_of(pBoard.begin(), pBoard.end(), IsFinished);
}

bool BoardRules::CanMove(const Board& pBoard, BallMove pMove) {
    const int n = static_cast<int>(pBoard.size());
    // The range test comes first because the next line indexes with both slots. Colours are not
    // compared, so a ball may land on a different colour.
    if (pMove.From < 0 || pMove.From >= n || pMove.To < 0 || pMove.To >= n || pMove.From == pMove.To) return false;
    return !pBoard[pMove.From].empty() && !IsFull(pBoard[pMove.To]);
}

void BoardRules::Apply(Board& pBoard, BallMove pMove) {
    auto& from = pBoard[pMove.From];
    pBoard[pMove.To].push_back(from.back());
    from.pop_back();
}

int BoardRules::ColourCount(const Board& pBoard) {
    std::map<int, int> seen;
    for (const auto& container : pBoard)
        for (int c : container) ++seen[c];
    return static_cast<int>(seen.size());
}

int BoardRules::BallCount(const Board& pBoard) {
    int balls = 0;
    for (const auto& container : pBoard) balls += static_cast<int>(container.size());
    return balls;
}

int BoardRules::FreeSlots(const Board& pBoard) {
    // Overfull containers count against the total: a single container of five balls gives -1.
    return static_cast<int>(pBoard.size()) * Capacity - BallCount(pBoard);
}

int BoardRules::EmptyContainers(const Board& pBoard) {
    return static_cast<int>(std::count_if(pBoard.begin(), pBoard.end(), [](const auto& c) { return c.empty(); }));
}

int BoardRules::ColourChanges(const Board& pBoard) {
    int changes = 0;
    for (const auto& container : pBoard)
        for (std::size_t i = 1; i < container.size(); ++i) changes += container[i] != container[i - 1] ? 1 : 0;
    return changes;
}

std::vector<std::string> BoardRules::LevelProblems(const Board& pBoard) {
    std::vector<std::string> problems;
    const int n = static_cast<int>(pBoard.size());
    if (n < MinContainers || n > MaxContainers)
        problems.push_back(std::to_string(n) + " containers, outside " + std::to_string(MinContainers) + " to " +
                           std::to_string(MaxContainers));
    std::map<int, int> counts;
    for (int i = 0; i < n; ++i) {
        if (static_cast<int>(pBoard[i].size()) > Capacity)
            problems.push_back("container " + std::to_string(i + 1) + " holds " + std::to_string(pBoard[i].size()) +
                               " balls");
        for (int c : pBoard[i]) ++counts[c];
    }
    for (const auto& [colour, count] : counts) {
        if (colour < 1 || colour > MaxColour)
            problems.push_back("colour id " + std::to_string(colour) + " outside 1 to " + std::to_string(MaxColour));
        if (count != Capacity)
            problems.push_back("colour " + std::to_string(colour) + " used " + std::to_string(count) + " times");
    }
    // A board of only empty containers is reported here too, since empty ones count as finished.
    if (IsWon(pBoard)) problems.push_back("already solved at the start");
    return problems;
}

namespace {

Board RenameByFirstAppearance(const Board& pBoard) {
    std::map<int, int> names;
    Board renamed = pBoard;
    for (auto& container : renamed)
        for (int& c : container) {
            // emplace leaves a known colour's entry alone, and the size is read before the
            // insertion, so new names run 1, 2, 3: [7 3] [3] becomes [1 2] [2].
            const auto [it, added] = names.emplace(c, static_cast<int>(names.size()) + 1);
            c = it->second;
        }
    return renamed;
}

}  // namespace

Board BoardRules::NormalForm(const Board& pBoard) {
    Board form = pBoard;
    // A few rounds settle almost every board; the result is a renamed, reordered copy either way.
    for (int round = 0; round < 8; ++round) {
        // Sorting can change which colour appears first, hence the repeat: [1 2 2] [3] [1 1 3]
        // sorts to [1 1 3] [1 2 2] [3], which the next round renames to [1 1 2] [1 3 3] [2].
        Board next = RenameByFirstAppearance(form);
        std::sort(next.begin(), next.end());
        if (next == form) break;
        form = std::move(next);
    }
    return form;
}

std::string BoardRules::ToText(const Board& pBoard) {
    std::string text;
    for (const auto& container : pBoard) {
        // Even an empty container adds "[]", so the text is empty only before the first one.
        if (!text.empty()) text += ' ';
        text += '[';
        for (std::size_t i = 0; i < container.size(); ++i) {
            if (i) text += ' ';
            text += std::to_string(container[i]);
        }
        text += ']';
    }
    return text;
}
