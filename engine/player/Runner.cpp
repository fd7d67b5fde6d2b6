/*
 * Turns a command line into options, prepares the process from them, then drives one frame loop
 * until something ends it. Each pass pumps platform events, lets the script act, advances the
 * world by one time step, presents the picture and closes the input frame. The set-up order
 * matters, because each stage uses what the one before it settled: overlay, script, data folder,
 * settings, backend, engine hooks, then the first scene. Every way out of the loop leads to the
 * same teardown, and the exit code is carried through it.
 */
#include "engine/player/Runner.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/TextAssets.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/player/Automation.h"
#include "engine/player/EngineSystems.h"

namespace engine {

namespace {
// How often the loop runs while nothing is drawn and no frame rate is set.
constexpr int kRestFrameRate = 60;
}  // namespace

// Without a window the screen size comes straight from the options, so layout and projection still
// have dimensions to work with. It can't fail, which is why Run ignores the result when it falls
// back to this backend.
bool HeadlessBackend::Init(const PlayerOptions& pOptions) {
    Screen::SetSize(pOptions.windowWidth, pOptions.windowHeight);
    return true;
}

bool HeadlessBackend::Screenshot(const std::string&) { return false; }

int Runner::Run(int pArgc, const char* const* pArgv, const Game& pGame) {
    std::string error;
    auto options = PlayerOptions::Parse(pArgc, pArgv, error);
    if (!options) {
        std::fprintf(stderr, "ballsort: %s\n%s", error.c_str(), PlayerOptions::Usage());
        return kExitBadOptions;
    }
    if (options->help) {
        std::fputs(PlayerOptions::Usage(), stdout);
        return kExitOk;
    }
    return Run(*options, pGame);
}

int Runner::Run(const PlayerOptions& pOptions, const Game& pGame) {
    // The log file is chosen first so that messages from the steps below can reach it.
    if (!pOptions.logFile.empty() && !Log::SetFile(pOptions.logFile)) {
        std::fprintf(stderr, "ballsort: can't write the log file %s\n", pOptions.logFile.c_str());
        return kExitBadOptions;
    }
    // Passing an error code keeps is_directory from throwing; a path that is missing or can't be
    // examined simply counts as not a folder.
    std::error_code overlayError;
    if (!pOptions.assetsOverlay.empty() && !std::filesystem::is_directory(pOptions.assetsOverlay, overlayError)) {
        std::fprintf(stderr, "ballsort: the assets overlay %s is not a folder\n", pOptions.assetsOverlay.c_str());
        return kExitBadOptions;
    }
    TextAssets::SetOverlayRoot(pOptions.assetsOverlay);
    // Must stay ahead of automation.Load: a command registered here is known only to scripts read
    // afterwards.
    if (pGame.prepare) pGame.prepare(pOptions);
    Automation automation;
    bool scripted = !pOptions.script.empty();
    if (scripted) {
        std::string error;
        if (!automation.Load(pOptions.script, error)) {
            std::fprintf(stderr, "ballsort: %s\n", error.c_str());
            return kExitBadOptions;
        }
    }

    // The path has to be settled before the next steps, which create that folder, sweep old
    // temporaries out of it and open the settings inside it. Failing to create it is logged but
    // doesn't stop the run.
    if (!pOptions.dataDir.empty()) Files::SetPersistentDataPath(pOptions.dataDir);
    if (!Files::EnsureFolder(Files::PersistentDataPath()))
        Log::Error("can't create the data folder " + Files::PersistentDataPath());
    Files::RemoveStaleTemporaries(Files::PersistentDataPath());
    Prefs::Open(Files::PersistentDataPath());

    if (!pOptions.systemLanguage.empty()) {
        Application::SetSystemLanguage(Application::LanguageFromName(pOptions.systemLanguage));
    } else {
        // Follows the usual POSIX precedence, and treats a variable that is set but empty as
        // unset. With LC_ALL empty, LC_MESSAGES unset and LANG=de_DE.UTF-8, the locale handed on
        // is de_DE.UTF-8.
        const char* lang = std::getenv("LC_ALL");
        if (!lang || !*lang) lang = std::getenv("LC_MESSAGES");
        if (!lang || !*lang) lang = std::getenv("LANG");
        Application::SetSystemLanguage(Application::LanguageFromLocale(lang ? lang : ""));
    }
    Application::SetPlatform(RuntimePlatform::DesktopPlayer);

    std::unique_ptr<PlatformBackend> platform;
    // The factory may be absent or return null; both cases end in the headless backend, as does a
    // window whose Init fails further down.
    if (!pOptions.headless && pGame.makeWindow) platform = pGame.makeWindow(pOptions);
    if (!platform) {
        if (!pOptions.headless) Log::Info("no window backend; running headless");
        platform = std::make_unique<HeadlessBackend>();
    }
    if (!platform->Init(pOptions)) {
        Log::Warning("the window could not open; running headless");
        platform = std::make_unique<HeadlessBackend>();
        platform->Init(pOptions);
    }
    // Automation keeps a raw pointer, so it is given the backend only now that no fallback can
    // replace it. HasWindow is read here for the same reason.
    automation.SetPlatform(platform.get());
    Application::SetHasWindow(platform->HasWindow());

    InstallEngineSystems();
    bool openSound = platform->HasWindow() && pGame.openSound;
    // Comes before setup, so clips that setup starts already wait for the sound output.
    if (openSound) Audio::HoldBackgroundClips();
    int firstScene = pGame.setup ? pGame.setup() : 0;
    // Headless runs are repeatable: sounds made in the background are ready before the first
    // frame, so what plays never depends on how fast a worker was.
    if (!platform->HasWindow()) Audio::WaitForPendingClips();
    World::Get().LoadSceneNow(firstScene);

    // With a step, every frame advances by that fixed amount and the pacing at the end of the loop
    // is skipped. Without one, dt is measured from the clock.
    auto step = pOptions.FrameStep();
    using Clock = std::chrono::steady_clock;
    // Taken after the first scene has loaded, so loading time isn't counted in the first frame's
    // dt.
    auto last = Clock::now();
    long long frames = 0;
    int exitCode = kExitOk;
    for (;;) {
        platform->PumpEvents();
        // Runs after the events are pumped and before the world's frame, so input fed by the
        // script is there for that same frame.
        if (scripted) {
            automation.BeforeFrame();
            if (automation.Failed()) {
                std::fprintf(stderr, "ballsort: automation step failed: %s\n", automation.Error().c_str());
                exitCode = kExitAutomationFailed;
                break;
            }
            // Headless runs end with their script; a window stays open for the player.
            if (automation.Finished() && !platform->HasWindow() && !pOptions.frames && !Application::quitRequested())
                break;
        }
        // Catches a quit raised by the events or the script before another frame is run. The
        // second check, after the frame, avoids a needless pacing wait.
        if (Application::quitRequested()) break;

        float dt;
        if (step) {
            dt = float(*step);
        } else {
            // The interval runs from the start of one frame to the start of the next, so it
            // includes any pacing wait. A stall of 2 s still advances the world by only 0.1 s.
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (dt > 0.1f) dt = 0.1f;  // a stall must not make animations jump
        }
        World::Get().Frame(dt);
        platform->Present();
        if (openSound && frames == 0) pGame.openSound();
        // Must follow World::Frame, which has to see this frame's input before it is closed.
        Input::EndFrame();
        if (scripted) automation.AfterFrame();
        ++frames;
        // The count already includes the frame just run, so a limit of 3 ends the loop after the
        // third frame.
        if (pOptions.frames && frames >= *pOptions.frames) break;
        if (Application::quitRequested()) break;
        if (!step && platform->HasWindow()) {
            // Honour the target frame rate when vsync does not pace us. A frame that drew
            // nothing new (the scene at rest) waits for input instead, up to the same budget,
            // so timers and routines still run and a press is handled at once.
            int fps = Application::targetFrameRate();
            bool drawn = platform->FrameDrawn();
            if (fps > 0 || !drawn) {
                // At 30 frames per second the budget is about 33.3 ms; if 12 ms have gone since
                // the frame began, 21.3 ms are left to wait. With no target rate and nothing drawn
                // the budget is 1/60 s, about 16.7 ms. With no target rate and a drawn frame this
                // block is skipped altogether.
                auto budget = std::chrono::duration<double>(1.0 / (fps > 0 ? fps : kRestFrameRate));
                auto spent = Clock::now() - last;
                if (spent < budget) {
                    if (drawn)
                        std::this_thread::sleep_for(budget - spent);
                    else
                        platform->WaitForEvents(std::chrono::duration<double>(budget - spent).count());
                }
            }
        }
    }
    // Taken while the backend is still running and the scene still exists. A failure is only
    // logged and leaves the exit code as it was.
    if (!pOptions.screenshot.empty()) {
        if (!platform->HasWindow())
            Log::Warning("screenshot skipped: the player has no window");
        else if (!platform->Screenshot(pOptions.screenshot))
            Log::Error("could not write the screenshot " + pOptions.screenshot);
    }
    // Objects hear of the quit while they and the backend still exist, and the game's own shutdown
    // follows. The settings stay open until the world has been cleared, so code that runs during
    // these steps can still use them.
    World::Get().BroadcastApplicationQuit();
    if (pGame.shutdown) pGame.shutdown();
    platform->Shutdown();
    World::Get().Reset();
    Prefs::Close();
    Log::SetFile("");
    return exitCode;
}

}  // namespace engine
