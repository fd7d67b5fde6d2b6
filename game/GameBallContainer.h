#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameBallInfo.h"

class GameBallContainer;

// A board: the containers in slot order. Containers are shared records: the level
// controller's board and the container view showing a container hold the same object, so a
// move made by a view is what the controller saves. A board built by a level source is new
// and owned by nobody else.
using GameBoard = std::vector<std::shared_ptr<GameBallContainer>>;

// One container of a board: whether its top ball is lifted, and its balls bottom first.
class GameBallContainer {
public:
    bool IsSelect = false;
    std::vector<GameBallInfo> AllBalls;

    bool operator==(const GameBallContainer&) const = default;

    // The compact JSON object {"IsSelect":b,"AllBalls":[...]}, keys in that order.
    nlohmann::ordered_json ToJson() const;
    // Reads a container object in any key order; missing keys keep their defaults and other
    // keys are ignored. On a wrong shape returns nullopt and sets pError naming pWhere.
    static std::optional<GameBallContainer> FromJson(const nlohmann::json& pJson, const std::string& pWhere,
                                                     std::string& pError);

    // The board as compact JSON text, one object per container in slot order. A null entry
    // is written as an empty container so that later slots keep their index.
    static std::string BoardToJson(const GameBoard& pBoard);
    // Reads a board written by BoardToJson. Text that is not JSON or not a board gives nullopt
    // and one error line; the caller chooses a fallback.
    static std::optional<GameBoard> BoardFromJson(std::string_view pText);
};
