#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Small platform helpers of the game.
class GameExtensions {
public:
    // Java class of the game's own vibration plug-in: static GetInstance(String caller), and on
    // the returned object SetVibrator(long[] pattern, int repeat).
    static constexpr const char* VibratorPluginClass = "com.zelgame.ballsort.GameVibratorPlugin";

    // Hands a vibration pattern (milliseconds, pause first; repeat -1 plays it once) for the
    // caller objName to the plug-in through the Java bridge. Does nothing in an editor run; a
    // plug-in that is missing or fails is logged once and otherwise ignored.
    static void SetVibratorAndroid(const std::string& objName, const std::vector<std::int64_t>& ls, std::int32_t index);
};
