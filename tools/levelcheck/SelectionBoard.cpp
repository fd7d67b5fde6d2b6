/*
 * Plays a board press by press with a small state machine: m_Selected is -1 or the container whose
 * ball is up, and m_IsSelect holds the lifted flags. A first press selects, and the next one drops
 * the ball back or tries to move it. Lifts and drops are counted in SetFirstBallUpDown, while
 * Press counts moves itself.
 */
#include "tools/levelcheck/SelectionBoard.h"

#include <utility>

SelectionBoard::SelectionBoard(Board pBoard) : m_Board(std::move(pBoard)), m_IsSelect(m_Board.size(), false) {}

void SelectionBoard::SetFirstBallUpDown(int pIndex, bool pUp) {
    if (m_Board[pIndex].empty() || m_IsSelect[pIndex] == pUp) return;
    ++m_Steps;
    m_IsSelect[pIndex] = pUp;
}

bool SelectionBoard::Press(int pIndex) {
    if (pIndex < 0 || pIndex >= static_cast<int>(m_Board.size())) return false;
    if (m_Selected < 0) {
        if (m_Board[pIndex].empty()) return false;
        if (m_IsSelect[pIndex]) {
            SetFirstBallUpDown(pIndex, false);
            return false;
        }
        SetFirstBallUpDown(pIndex, true);
        m_Selected = pIndex;
        return false;
    }
    const int from = m_Selected;
    if (pIndex == from) {
        if (m_IsSelect[from]) {
            SetFirstBallUpDown(from, false);
            m_Selected = -1;
        } else {
            SetFirstBallUpDown(from, true);
        }
        return false;
    }
    m_Selected = -1;
    // Only a full destination refuses the ball; its colour is not compared. The refusal still
    // costs a step, so lift and drop back make 2.
    if (BoardRules::IsFull(m_Board[pIndex]) || m_Board[from].empty()) {
        SetFirstBallUpDown(from, false);
        return false;
    }
    // The flag is cleared directly because SetFirstBallUpDown would count a drop on top of the
    // move.
    m_IsSelect[from] = false;
    ++m_Steps;
    BoardRules::Apply(m_Board, {from, pIndex});
    ++m_Moves;
    if (m_WonAtMove == 0 && BoardRules::IsWon(m_Board)) m_WonAtMove = m_Moves;
    return true;
}
