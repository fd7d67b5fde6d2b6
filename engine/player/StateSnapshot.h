#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// The state snapshot the automation "dump" command writes: frame, time, scene, every stored
// setting, the active objects, and sections added by providers (the game adds "game").
class StateSnapshot {
public:
    using Provider = std::function<nlohmann::json()>;
    // Adds or replaces the section pKey.
    static void SetProvider(const std::string& pKey, Provider pProvider);
    static void RemoveProvider(const std::string& pKey);
    static void ClearProviders();
    static nlohmann::json Build();
    static bool WriteTo(const std::string& pPath);
};

}  // namespace engine
