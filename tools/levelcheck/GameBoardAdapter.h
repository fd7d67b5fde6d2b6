#pragma once
#include "game/GameBallContainer.h"
#include "tools/levelcheck/BoardRules.h"

// Converts the game's board records into the tools' plain board.
class GameBoardAdapter {
public:
    // The colour ids of every container, bottom first, in slot order; a missing container
    // record counts as an empty container.
    static Board FromRecords(const GameBoard& pRecords);
};
