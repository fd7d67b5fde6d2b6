#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Stand-in for the game's own Android vibration plug-in, registered in the Java bridge under
// its entry class: static GetInstance(String caller) gives the plug-in object for that caller,
// whose SetVibrator(long[] pattern, int repeat) would drive the phone's vibrator. Here every
// pattern is recorded with its caller and repeat index, in call order. With the cue switched on,
// each call also shows a brief visible buzz at the screen's edges (windowed runs that ask for it).
// Thread-safe: the bridge may be called from any thread.
class GameVibratorPlugin {
public:
    static constexpr const char* ClassName = "com.zelgame.ballsort.GameVibratorPlugin";

    struct Vibration {
        std::string caller;
        std::vector<std::int64_t> pattern;
        std::int32_t repeat = -1;
    };

    // Registers the class in the Java bridge and the "device" snapshot section holding
    // "vibrations". Calling it again keeps what was recorded.
    static void Register();
    // Every vibration asked for so far, oldest first.
    static std::vector<Vibration> Recorded();
    // The recorded vibrations as [{"caller", "pattern", "repeat"}, ...].
    static nlohmann::json VibrationsJson();
    static void ClearRecorded();
    // Shows the visible buzz cue for every later vibration (off by default).
    static void SetShowCue(bool pShow);
    static bool showCue();
};
