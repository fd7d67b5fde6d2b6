#pragma once
#include <string>
#include <vector>

// A board as the level tools see it: containers in slot order, each a list of colour ids,
// bottom ball first.
using Board = std::vector<std::vector<int>>;

// One move: the top ball of container From goes onto container To (slot indices).
struct BallMove {
    int From = 0;
    int To = 0;
    bool operator==(const BallMove&) const = default;
};

// The game's move and finishing rules and the rules every authored level must follow.
class BoardRules {
public:
    static constexpr int Capacity = 4;
    static constexpr int MinContainers = 3;
    static constexpr int MaxContainers = 15;
    static constexpr int MaxColour = 14;

    // True when the container holds more than 3 balls.
    static bool IsFull(const std::vector<int>& pContainer);
    // True when the container is empty, or holds at least 4 balls all of the bottom ball's colour.
    static bool IsFinished(const std::vector<int>& pContainer);
    // True when the board has containers and every one of them is finished.
    static bool IsWon(const Board& pBoard);
    // True when pMove names two different containers, the source has a ball and the destination is not full.
    static bool CanMove(const Board& pBoard, BallMove pMove);
    // Carries out a move that CanMove allows.
    static void Apply(Board& pBoard, BallMove pMove);

    // Number of distinct colour ids on the board.
    static int ColourCount(const Board& pBoard);
    // Number of balls on the board.
    static int BallCount(const Board& pBoard);
    // Empty places: containers times 4 minus balls.
    static int FreeSlots(const Board& pBoard);
    // Containers holding no ball.
    static int EmptyContainers(const Board& pBoard);
    // Neighbouring balls of different colour inside containers, summed over the board.
    static int ColourChanges(const Board& pBoard);

    // Every way pBoard breaks the level rules (3 to 15 containers, at most 4 balls each,
    // colour ids 1 to 14, each colour used exactly four times, not already solved); empty when it
    // breaks none.
    static std::vector<std::string> LevelProblems(const Board& pBoard);

    // The board with its containers sorted and colours renamed 1, 2, ... in order of first
    // appearance, repeated until stable: boards that differ only by container order or by a
    // renaming of colours usually share it, and different boards never do.
    static Board NormalForm(const Board& pBoard);
    // One line such as "[1 2 2 1] [] [2 1]" for logs and reports.
    static std::string ToText(const Board& pBoard);
};
