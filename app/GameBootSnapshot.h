#pragma once
#include <nlohmann/json.hpp>

// The "boot" section of the state snapshot: the boot phase ("consent", "permissions",
// "splash", "login", "loading", or "game" once the game scene runs), the platform's name and
// the channel drawn at boot (null before).
class GameBootSnapshot {
public:
    static nlohmann::json Build();
    // Makes Build the snapshot's "boot" section.
    static void Register();
};
