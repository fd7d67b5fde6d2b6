#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// One ball of a board: its colour id, 1-based. Ball records are plain values; a move copies
// the record from the source container's list to the destination's.
class GameBallInfo {
public:
    std::int32_t TypeIndex = 1;

    bool operator==(const GameBallInfo&) const = default;

    // The compact JSON object {"TypeIndex":n}.
    nlohmann::ordered_json ToJson() const;
    // Reads a ball object; a missing "TypeIndex" keeps the default. On a wrong shape returns
    // nullopt and sets pError to a description naming pWhere.
    static std::optional<GameBallInfo> FromJson(const nlohmann::json& pJson, const std::string& pWhere,
                                                std::string& pError);
};
