/*
 * Turns containers and whole boards into JSON and back. Writing nests ToJson calls from board to
 * ball; reading nests the FromJson calls the same way, extending a path such as
 * board[2].AllBalls[1] so that an error can name the spot. Reading is all or nothing: the first
 * bad value ends it, and BoardFromJson logs the error and returns nullopt.
 */
#include "game/GameBallContainer.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

nlohmann::ordered_json GameBallContainer::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["IsSelect"] = IsSelect;
    // Created as an array explicitly, because a default JSON value with nothing pushed would be
    // written as null instead of [].
    nlohmann::ordered_json balls = nlohmann::ordered_json::array();
    for (const auto& ball : AllBalls) balls.push_back(ball.ToJson());
    out["AllBalls"] = std::move(balls);
    return out;
}

// A failure part-way discards the container built so far, so callers don't see half of its balls.
// IsSelect must be a real boolean; 0 or 1 is refused.
std::optional<GameBallContainer> GameBallContainer::FromJson(const nlohmann::json& pJson, const std::string& pWhere,
                                                             std::string& pError) {
    if (!pJson.is_object()) {
        pError = pWhere + " is not an object";
        return std::nullopt;
    }
    GameBallContainer container;
    if (auto it = pJson.find("IsSelect"); it != pJson.end()) {
        if (!it->is_boolean()) {
            pError = pWhere + ".IsSelect is not true or false: " + engine::JsonText::Brief(*it);
            return std::nullopt;
        }
        container.IsSelect = it->get<bool>();
    }
    if (auto it = pJson.find("AllBalls"); it != pJson.end()) {
        if (!it->is_array()) {
            pError = pWhere + ".AllBalls is not an array";
            return std::nullopt;
        }
        container.AllBalls.reserve(it->size());
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto ball = GameBallInfo::FromJson((*it)[i], pWhere + ".AllBalls[" + std::to_string(i) + "]", pError);
            if (!ball) return std::nullopt;
            container.AllBalls.push_back(*ball);
        }
    }
    return container;
}

std::string GameBallContainer::BoardToJson(const GameBoard& pBoard) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& container : pBoard) out.push_back(container ? container->ToJson() : GameBallContainer{}.ToJson());
    return out.dump();
}

namespace {
constexpr int kMaxRecordDepth = 16;
}  // namespace

std::optional<GameBoard> GameBallContainer::BoardFromJson(std::string_view pText) {
    std::string error;
    // A record is a board three levels deep; anything nested far deeper is damage, not a board.
    if (const auto json = engine::JsonText::Parse(pText, error, kMaxRecordDepth)) {
        if (!json->is_array()) {
            error = "the board is not an array";
        } else {
            GameBoard board;
            board.reserve(json->size());
            // For [{"IsSelect":true},5] the first entry becomes a selected container without
            // balls, then entry 1 sets the error "board[1] is not an object" and ends the loop. An
            // empty array yields an empty board, not nullopt.
            for (std::size_t i = 0; i < json->size() && error.empty(); ++i) {
                auto container = FromJson((*json)[i], "board[" + std::to_string(i) + "]", error);
                if (container) board.push_back(std::make_shared<GameBallContainer>(std::move(*container)));
            }
            if (error.empty()) return board;
        }
    }
    engine::Log::Error("Board record unreadable: " + error);
    return std::nullopt;
}
