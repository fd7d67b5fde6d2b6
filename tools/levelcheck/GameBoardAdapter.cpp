/*
 * Copies the TypeIndex values of the game's container records into a plain board, where a null
 * record still takes up its slot.
 */
#include "tools/levelcheck/GameBoardAdapter.h"

Board GameBoardAdapter::FromRecords(const GameBoard& pRecords) {
    Board board;
    board.reserve(pRecords.size());
    for (const auto& container : pRecords) {
        auto& balls = board.emplace_back();
        if (!container) continue;
        for (const auto& ball : container->AllBalls) balls.push_back(ball.TypeIndex);
    }
    return board;
}
