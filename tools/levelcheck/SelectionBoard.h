#pragma once
#include <vector>

#include "tools/levelcheck/BoardRules.h"

// A board played by presses, as the level controller plays it: a press on a container lifts
// its top ball, drops a lifted ball back, or moves the lifted ball onto the pressed container.
// Counts steps like the game (one per lift, drop back and move) and checks for a win after every
// move, never after a lift or a drop back.
class SelectionBoard {
public:
    explicit SelectionBoard(Board pBoard);

    // Applies the selection rules to a press on container pIndex (0-based); a press outside the
    // board changes nothing. Returns true when the press moved a ball.
    bool Press(int pIndex);

    const Board& Balls() const { return m_Board; }
    // The selected container, or -1 when nothing is selected.
    int Selected() const { return m_Selected; }
    // Whether container pIndex has its top ball lifted.
    bool IsSelect(int pIndex) const { return m_IsSelect.at(pIndex); }
    int Steps() const { return m_Steps; }
    int Moves() const { return m_Moves; }
    // The move (1-based) after which the board was first found won, or 0 while it never was.
    int WonAtMove() const { return m_WonAtMove; }

private:
    // Lifts (pUp) or drops back the top ball of pIndex when it has one and is not already so.
    void SetFirstBallUpDown(int pIndex, bool pUp);

    Board m_Board;
    std::vector<bool> m_IsSelect;
    int m_Selected = -1;
    int m_Steps = 0;
    int m_Moves = 0;
    int m_WonAtMove = 0;
};
