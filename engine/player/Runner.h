#pragma once
#include <functional>
#include <memory>

#include "engine/platform/PlayerOptions.h"

namespace engine {

class PlatformBackend;

// The desktop player: parses the options, sets up the data folder, settings and log, lets
// the game register its scenes, then runs frames until the script, the frame limit or a quit
// ends it. Exit codes: 0 done, 2 bad options, 3 an automation step failed.
class Runner {
public:
    struct Game {
        // Registers scenes, templates and snapshot sections; returns the first scene's index.
        std::function<int()> setup;
        // Runs first, before the script is read: installs what the options choose (stand-ins,
        // extra automation commands). Optional.
        std::function<void(const PlayerOptions&)> prepare;
        // Runs after the last frame and the quit step, before the world is cleared. Optional.
        std::function<void()> shutdown;
        // Makes the window backend for these options; null for headless only.
        std::function<std::unique_ptr<PlatformBackend>(const PlayerOptions&)> makeWindow;
        // Opens the sound output, with a window only: called once the first frame is shown, so
        // opening the device costs the first frame nothing. Clips made in the background wait
        // for it (Audio::HoldBackgroundClips), to be made in the format it plays.
        std::function<void()> openSound;
    };

    static int Run(int pArgc, const char* const* pArgv, const Game& pGame);
    // Runs with already parsed options.
    static int Run(const PlayerOptions& pOptions, const Game& pGame);

    static constexpr int kExitOk = 0;
    static constexpr int kExitBadOptions = 2;
    static constexpr int kExitAutomationFailed = 3;
};

}  // namespace engine
