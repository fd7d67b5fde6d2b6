#pragma once
#include <nlohmann/json.hpp>

// The "game" section of the state snapshot: the level, the stored progress, the open popups
// (and whether the newest takes input) and the board.
class GameSnapshot {
public:
    // The section as it is now; the board keys only while a level controller lives.
    static nlohmann::json Build();
    // Makes Build the snapshot's "game" section.
    static void Register();
};
