#pragma once
#include <nlohmann/json.hpp>

class GameData;

// The skin keys of the state snapshot, read from a progress store.
class GameSkinSnapshot {
public:
    // {"ball": n, "container": n}: the skin in use of each type.
    static nlohmann::json Skins(const GameData& pData);
    // {"ball": [...], "container": [...]}: the unlocked skin numbers of each type, in unlock order.
    static nlohmann::json Unlocked(const GameData& pData);
    // The container-unlock progress in percent.
    static nlohmann::json UnlockProgress(const GameData& pData);
    // Sets "skins", "unlocked" and "unlock_progress" of pSection.
    static void AddTo(const GameData& pData, nlohmann::json& pSection);
};
