/*
 * Writes a ball record as a JSON object and reads one back. Reading is strict: a value of the
 * wrong kind or range is refused with a message, not clamped.
 */
#include "game/GameBallInfo.h"

#include <limits>

#include "engine/core/JsonText.h"

nlohmann::ordered_json GameBallInfo::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["TypeIndex"] = TypeIndex;
    return out;
}

std::optional<GameBallInfo> GameBallInfo::FromJson(const nlohmann::json& pJson, const std::string& pWhere,
                                                   std::string& pError) {
    if (!pJson.is_object()) {
        pError = pWhere + " is not an object";
        return std::nullopt;
    }
    GameBallInfo ball;
    if (auto it = pJson.find("TypeIndex"); it != pJson.end()) {
        // Only whole numbers inside the 32-bit range are colour ids; 3.0 or 1e10 are not.
        bool ok = false;
        // The unsigned test comes first because is_number_integer is also true for unsigned
        // values: read as signed, 18446744073709551615 would turn into -1 and pass the range
        // check. Here it fails, as does 2147483648.
        if (it->is_number_unsigned()) {
            ok = it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        } else if (it->is_number_integer()) {
            const auto v = it->get<std::int64_t>();
            ok = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
        }
        if (!ok) {
            pError = pWhere + ".TypeIndex is not a 32-bit integer: " + engine::JsonText::Brief(*it);
            return std::nullopt;
        }
        ball.TypeIndex = static_cast<std::int32_t>(it->get<std::int64_t>());
    }
    return ball;
}
