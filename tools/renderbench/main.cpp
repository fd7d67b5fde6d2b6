// renderbench: what the game costs against the floor, an empty SDL2 window with an OpenGL ES 3.0
// context (clear and swap only), every figure measured in the same run under the same X server.
// It starts itself as a child process for each measurement:
//
// - frames with a ball in flight: the player's game scene on level 200 (fifteen containers) with
//   a ball moving between two containers all the time, once on an empty data folder (a new
//   install) and once on the folder that start left behind (every later start);
// - at rest: the player itself (its runner loop) on level 200's main screen, with the result
//   screen open and with the skin screen open; the process's CPU time over a few seconds after
//   it settled, in cores; the floor for it is paced at 60 frames per second;
// - the first frame, over repeated starts of the floor and the game in turns; and again on a
//   driver shader cache that is empty each time, with a new data folder (a brand-new install).
//   The game starts as the player does (its runner: the start scene, then the game scene), which
//   also gives the game scene's first frame after the start scene and the start scene's longest
//   frame; and, for comparison, with the game scene as the first scene.
//
// Per frame it measures CPU time of the whole process (CLOCK_PROCESS_CPUTIME_ID: every thread,
// so it includes the rasteriser threads of a software GL driver and the mixer thread), CPU time
// of the main thread (CLOCK_THREAD_CPUTIME_ID: game logic, drawing calls, present) and wall
// time. A frame is one pass of the player's loop: events, automation input, World::Frame (which
// draws), present. Time to the first frame runs from just before the parent starts the child
// process to the return of the first present that follows a World::Frame. Peak memory is the
// child's VmHWM (peak resident set) read at its end. For the game it also prints where the time
// to the first frame goes: the window with its GL context, the game's loading, the first
// World::Frame (scene start-up and its drawing) and the first present.
#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GamePolicyServicePopup.h"
#include "app/ZelServiceObject.h"
#include "device/DeviceSimulator.h"
#include "data/GameData.h"
#include "device/GameVibratorPlugin.h"
#include "engine/audio/Audio.h"
#include "engine/audio/sdl/SdlAudio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlayerOptions.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/player/Automation.h"
#include "engine/player/EngineSystems.h"
#include "engine/player/Runner.h"
#include "game/GameBallInfoControl.h"
#include "game/GameResultPopup.h"
#include "game/GameScene.h"
#include "game/GameSetup.h"
#include "tools/renderbench/FrameStats.h"
#include "ui/ZelDialogManager.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kBenchLevel = 200;
// The two containers the ball moves between: level 200's sixth (two balls) and tenth (three).
constexpr const char* kFrom = "_Balls/BallContainerControl_5";
constexpr const char* kTo = "_Balls/BallContainerControl_9";

double NowNs(clockid_t pClock) {
    timespec t{};
    clock_gettime(pClock, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Measures frames: pFrame runs one frame; the first pWarmup frames are not recorded.
struct Measurer {
    double startNs = 0;  // CLOCK_MONOTONIC when the parent started this process
    std::optional<double> firstFrameMs;
    FrameStats stats;
    // Start-up steps: name and milliseconds since startNs at its end.
    std::vector<std::pair<std::string, double>> steps;

    void Step(std::string pName) { steps.emplace_back(std::move(pName), (NowNs(CLOCK_MONOTONIC) - startNs) / 1e6); }

    template <class F>
    void Frame(bool pRecord, F&& pFrame) {
        double p0 = NowNs(CLOCK_PROCESS_CPUTIME_ID), t0 = NowNs(CLOCK_THREAD_CPUTIME_ID), w0 = NowNs(CLOCK_MONOTONIC);
        pFrame();
        double p1 = NowNs(CLOCK_PROCESS_CPUTIME_ID), t1 = NowNs(CLOCK_THREAD_CPUTIME_ID), w1 = NowNs(CLOCK_MONOTONIC);
        if (!firstFrameMs) {
            firstFrameMs = (w1 - startNs) / 1e6;
            if (!steps.empty()) steps.emplace_back("first present", *firstFrameMs);
        }
        if (pRecord) stats.Add((p1 - p0) / 1e6, (t1 - t0) / 1e6, (w1 - w0) / 1e6);
    }

    // Share of the frame drawn again, summed over the recorded frames that drew.
    double redrawn = 0;
    // Share of the window finished again, likewise.
    double windowRedrawn = 0;
    int drawnFrames = 0;

    nlohmann::json Result(const std::string& pName, double pInFlightShare) const {
        nlohmann::json startup = nlohmann::json::array();
        for (const auto& [name, ms] : steps) startup.push_back({{"step", name}, {"ms", ms}});
        return {{"name", pName},
                {"startup", startup},
                {"frames", stats.frames()},
                {"process_p50", stats.ProcessQuantile(0.5)},
                {"process_p95", stats.ProcessQuantile(0.95)},
                {"thread_p50", stats.ThreadQuantile(0.5)},
                {"thread_p95", stats.ThreadQuantile(0.95)},
                {"wall_p50", stats.WallQuantile(0.5)},
                {"wall_p95", stats.WallQuantile(0.95)},
                {"first_frame_ms", firstFrameMs.value_or(0)},
                {"peak_rss_kb", PeakRssKb()},
                {"in_flight", pInFlightShare},
                {"redrawn_share", drawnFrames > 0 ? redrawn / drawnFrames : 1.0},
                {"window_share", drawnFrames > 0 ? windowRedrawn / drawnFrames : 1.0}};
    }
};

// Seconds a run at rest waits after its screen appeared before measuring (game time for the
// game, wall time for the floor), and then measures.
constexpr double kSettleSeconds = 8.0;
constexpr double kRestSeconds = 3.0;
// The phone's banner, which the main screen waits for before it counts as at rest.
constexpr const char* kBannerScreen = "DeviceBanner";

// pRest: the floor at rest, paced at 60 frames per second; its CPU over kRestSeconds after
// kSettleSeconds, in cores.
std::optional<nlohmann::json> RunFloor(double pStartNs, int pFrames, int pWarmup, bool pRest, std::string& pError) {
    Measurer m;
    m.startNs = pStartNs;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        pError = std::string("no display: ") + SDL_GetError();
        return std::nullopt;
    }
    // The same context the player asks for.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("renderbench floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        pError = std::string("no OpenGL ES 3.0 window: ") + SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return std::nullopt;
    }
    SDL_GL_SetSwapInterval(1);
    auto frame = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0.2f, 0.4f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    };
    double restCores = 0;
    if (pRest) {
        using Clock = std::chrono::steady_clock;
        const auto budget = std::chrono::duration<double>(1.0 / 60.0);
        auto begin = Clock::now();
        double cpu0 = 0, wall0 = 0;
        for (;;) {
            auto t = Clock::now();
            m.Frame(false, frame);
            double since = std::chrono::duration<double>(Clock::now() - begin).count();
            if (cpu0 == 0 && since >= kSettleSeconds) {
                cpu0 = NowNs(CLOCK_PROCESS_CPUTIME_ID);
                wall0 = NowNs(CLOCK_MONOTONIC);
            }
            if (cpu0 > 0 && NowNs(CLOCK_MONOTONIC) - wall0 >= kRestSeconds * 1e9) {
                restCores = (NowNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / (NowNs(CLOCK_MONOTONIC) - wall0);
                break;
            }
            auto spent = Clock::now() - t;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    } else {
        for (int i = 0; i < pWarmup + pFrames; ++i) m.Frame(i >= pWarmup, frame);
    }
    nlohmann::json result = m.Result("floor", 0);
    result["rest_cores"] = restCores;
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return result;
}

std::string MoveScript(int pCycles) {
    std::ostringstream script;
    script << R"({"wait_for": "_Balls/BallInfoControl", "timeout": 30})" << "\n";
    // Lift, move, land takes about 0.3 s; the next move starts as soon as input is back.
    for (int i = 0; i < pCycles; ++i) {
        const char* a = i % 2 ? kTo : kFrom;
        const char* b = i % 2 ? kFrom : kTo;
        script << R"({"tap": ")" << a << "\"}\n" << R"({"tap": ")" << b << "\"}\n" << R"({"wait": 0.3})" << "\n";
    }
    return script.str();
}

bool BallInFlight() {
    for (engine::GameObject* g : engine::World::Get().AllObjectsInHierarchyOrder())
        if (g->name() == GameBallInfoControl::TemplatePath && engine::Tweens::IsTweening(g)) return true;
    return false;
}

std::optional<nlohmann::json> RunGame(const std::string& pName, const std::string& pData, double pStartNs, int pFrames,
                                     int pWarmup, std::string& pError) {
    Measurer m;
    m.startNs = pStartNs;
    engine::Files::SetPersistentDataPath(pData);
    engine::Files::EnsureFolder(pData);
    engine::Prefs::Open(pData);
    // Past the tutorial, on a fifteen-container level.
    GameData::Instance().SetCurLevel(kBenchLevel);
    GameData::Instance().SetCurFtueStep(int(GameData::Instance().FtueStepList.size()));
    engine::Application::SetPlatform(engine::RuntimePlatform::DesktopPlayer);

    engine::PlayerOptions options;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    m.Step("process and settings");
    auto platform = engine::MakeSdlWindowBackend(options);
    if (!platform->Init(options)) {
        pError = "the game window could not open";
        return std::nullopt;
    }
    m.Step("window and GL context");
    engine::InstallEngineSystems();
    // As the player does: the sound output opens once the first frame is shown.
    engine::Audio::HoldBackgroundClips();
    // The player's start-up, past the boot: the service object and then the game scene.
    GameVibratorPlugin::Register();
    SetUpGame();
    CreateServiceObject();
    engine::World::Get().LoadSceneNow(GameSceneIndex);
    m.Step("game loaded");

    engine::Automation automation;
    if (!automation.LoadText(MoveScript(pFrames / 4 + 20), pError)) return std::nullopt;
    automation.SetPlatform(platform.get());

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int inFlight = 0;
    bool ready = false;
    int recorded = 0, warm = 0;
    while (recorded < pFrames) {
        bool record = ready && warm >= pWarmup;
        m.Frame(record, [&] {
            platform->PumpEvents();
            automation.BeforeFrame();
            auto now = Clock::now();
            float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
            engine::World::Get().Frame(dt);
            bool first = !m.firstFrameMs;
            if (first) m.Step("first World::Frame");
            platform->Present();
            if (first) engine::InstallSdlAudioInBackground();
            engine::Input::EndFrame();
            automation.AfterFrame();
        });
        if (automation.Failed()) {
            pError = "the move script failed: " + automation.Error();
            return std::nullopt;
        }
        if (record) {
            ++recorded;
            if (BallInFlight()) ++inFlight;
            if (engine::GlDevice::FrameDrawn()) {
                m.redrawn += engine::GlDevice::RedrawnShare();
                m.windowRedrawn += engine::GlDevice::WindowRedrawnShare();
                ++m.drawnFrames;
            }
        } else if (ready) {
            ++warm;
        } else {
            ready = engine::Automation::TargetPresent(GameBallInfoControl::TemplatePath);
        }
    }
    nlohmann::json result = m.Result(pName, pFrames > 0 ? double(inFlight) / double(pFrames) : 0);
    engine::World::Get().BroadcastApplicationQuit();
    platform->Shutdown();
    engine::World::Get().Reset();
    engine::Prefs::Close();
    return result;
}

// The player's own start-up (player/main.cpp): its sound, its phone simulator.
void UsePlayerStartUp(engine::Runner::Game& pGame) {
    pGame.openSound = [] { engine::InstallSdlAudioInBackground(); };
    pGame.prepare = [](const engine::PlayerOptions& pOptions) {
        device::DeviceSimulator::Install(pOptions.deviceProfile);
    };
    pGame.shutdown = [] { device::DeviceSimulator::Shutdown(); };
}

// A player past the tutorial on level 200 who agreed to the policy on an earlier start.
void StartAsReturningPlayer() {
    device::DeviceSimulator::Start();
    GameData::Instance().SetCurLevel(kBenchLevel);
    GameData::Instance().SetCurFtueStep(int(GameData::Instance().FtueStepList.size()));
    engine::Prefs::SetInt(GamePolicyServicePopup::PolicyAgreedKey, 1);
}

// The player's options for a run on pData, with a phone whose permissions were granted on an
// earlier start, as the policy was agreed to.
engine::PlayerOptions ReturningPlayerOptions(const std::string& pData) {
    namespace fs = std::filesystem;
    std::string profile = (fs::temp_directory_path() / ("renderbench-profile-" + std::to_string(getpid()) + ".json")).string();
    std::ofstream(profile) << R"({"permissions": {"answer": "allow"}})" << "\n";
    engine::PlayerOptions options;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    options.dataDir = pData;
    options.deviceProfile = profile;
    return options;
}

// The player's own loop at rest: pScreen is "main", "result" (the result screen of a won level) or
// "skin" (the ball skin screen, from its button). Measures the process's CPU time over
// kRestSeconds, kSettleSeconds of game time after the screen appeared, in cores (all threads).
std::optional<nlohmann::json> RunRest(const std::string& pScreen, const std::string& pData, double pStartNs,
                                      std::string& pError) {
    namespace fs = std::filesystem;
    std::string script = (fs::temp_directory_path() / ("renderbench-rest-" + std::to_string(getpid()) + ".jsonl")).string();
    std::string waitFor = "_Balls/BallInfoControl";
    {
        std::ofstream out(script);
        out << R"({"wait_for": "_Balls/BallInfoControl", "timeout": 30})" << "\n" << R"({"wait": 1.0})" << "\n";
        if (pScreen == "result") {
            // Opened by the run itself once the board has been up a second (below), as a won
            // level opens it.
            waitFor = GameResultPopup::TemplatePath;
        } else if (pScreen == "skin") {
            out << R"({"tap": "UnlockBallBtn"})" << "\n";
            waitFor = "GameUnlockPopup";
        }
    }
    engine::PlayerOptions options = ReturningPlayerOptions(pData);
    options.script = script;

    double boardAt = -1;
    bool resultOpened = false;
    double shownAt = -1, cpu0 = 0, wall0 = 0, cores = -1, frames0 = 0, drawn0 = 0;
    int hook = -1;
    long long frames = 0;
    engine::Runner::Game game;
    game.makeWindow = [](const engine::PlayerOptions& pOptions) { return engine::MakeSdlWindowBackend(pOptions); };
    UsePlayerStartUp(game);
    game.setup = [&] {
        StartAsReturningPlayer();
        hook = engine::World::Get().AddPhaseHook(engine::FramePhase::EndOfFrame, [&] {
            ++frames;
            double now = NowNs(CLOCK_MONOTONIC);
            if (pScreen == "result" && !resultOpened) {
                if (boardAt < 0 && engine::Automation::TargetPresent(GameBallInfoControl::TemplatePath))
                    boardAt = engine::Time::time();
                if (boardAt >= 0 && engine::Time::time() - boardAt >= 1.0 && ZelDialogManager::Instance) {
                    resultOpened = true;
                    ZelDialogManager::Instance->CreateNewDialog(GameResultPopup::TemplatePath, false, true);
                }
            }
            if (shownAt < 0) {
                // The main screen is at rest once the start's ads have come in: the rewarded-video
                // button turns ready and then the banner shows, some seconds into the level.
                bool ready = engine::Automation::TargetPresent(waitFor) &&
                             (pScreen != "main" || engine::Automation::TargetPresent(kBannerScreen));
                if (ready) shownAt = engine::Time::time();
                // A screen that never opens ends the run (reported as a failed measurement).
                else if (now - pStartNs > 60e9) engine::Application::Quit();
                return;
            }
            // Settled by game time: the screen's own animations run in game time, and the first
            // frames of a start are slow (a frame's time step is capped).
            if (cpu0 == 0 && engine::Time::time() - shownAt >= kSettleSeconds) {
                cpu0 = NowNs(CLOCK_PROCESS_CPUTIME_ID);
                wall0 = now;
                frames0 = double(frames);
                drawn0 = double(engine::GlDevice::FramesDrawn());
            } else if (cpu0 > 0 && cores < 0 && now - wall0 >= kRestSeconds * 1e9) {
                cores = (NowNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / (now - wall0);
                frames0 = (double(frames) - frames0) / ((now - wall0) / 1e9);
                drawn0 = (double(engine::GlDevice::FramesDrawn()) - drawn0) / ((now - wall0) / 1e9);
                engine::Application::Quit();
            }
        });
        return SetUpGame();
    };
    int code = engine::Runner::Run(options, game);
    fs::remove(script);
    fs::remove(options.deviceProfile);
    if (code != 0 || cores < 0) {
        pError = "the player at rest did not finish its measurement (exit code " + std::to_string(code) + ")";
        return std::nullopt;
    }
    (void)hook;
    return nlohmann::json{{"name", "rest " + pScreen},
                          {"rest_cores", cores},
                          {"rest_loop_rate", frames0},
                          {"frames_drawn_per_s", drawn0},
                          {"peak_rss_kb", PeakRssKb()}};
}

// Forwards to the player's window backend and notes when each frame is presented.
class TimedBackend : public engine::PlatformBackend {
public:
    TimedBackend(std::unique_ptr<engine::PlatformBackend> pInner, std::function<void()> pPresented,
                 std::function<void()> pOpened)
        : m_Inner(std::move(pInner)), m_Presented(std::move(pPresented)), m_Opened(std::move(pOpened)) {}
    bool Init(const engine::PlayerOptions& pOptions) override {
        bool ok = m_Inner->Init(pOptions);
        m_Opened();
        return ok;
    }
    void PumpEvents() override { m_Inner->PumpEvents(); }
    void Present() override {
        m_Inner->Present();
        m_Presented();
    }
    bool FrameDrawn() const override { return m_Inner->FrameDrawn(); }
    void WaitForEvents(double pSeconds) override { m_Inner->WaitForEvents(pSeconds); }
    bool Screenshot(const std::string& pPath) override { return m_Inner->Screenshot(pPath); }
    bool HasWindow() const override { return m_Inner->HasWindow(); }
    void Shutdown() override { m_Inner->Shutdown(); }

private:
    std::unique_ptr<engine::PlatformBackend> m_Inner;
    std::function<void()> m_Presented;
    std::function<void()> m_Opened;
};

// The player's usual start, through its own runner: the start scene (the boot: policy agreed on
// an earlier start, permissions granted, the splash wait) and then the game scene on level 200.
// Measures the first frame (the start scene's), the game scene's first frame (from the last
// frame of the start scene to the first of the game) and the longest frame of the start scene
// after its first (what work done while it waits costs its animation).
std::optional<nlohmann::json> RunPlayer(const std::string& pData, double pStartNs, std::string& pError) {
    engine::PlayerOptions options = ReturningPlayerOptions(pData);

    Measurer m;
    m.startNs = pStartNs;
    double firstMs = -1, lastBootMs = -1, longestBootMs = 0, gameMs = -1;
    bool gameLoaded = false;
    int gameFrames = 0;
    auto presented = [&] {
        double now = (NowNs(CLOCK_MONOTONIC) - pStartNs) / 1e6;
        if (firstMs < 0) {
            firstMs = lastBootMs = now;
            m.Step("first World::Frame and present");
            return;
        }
        if (!gameLoaded) {
            // The frame that loads the game scene still shows the start scene's picture.
            gameLoaded = engine::World::Get().ActiveScene() == GameSceneIndex;
            longestBootMs = std::max(longestBootMs, now - lastBootMs);
            lastBootMs = now;
            return;
        }
        if (gameMs < 0) gameMs = now - lastBootMs;
        // A few frames more, so the game's first steady frames count for the peak memory.
        if (++gameFrames >= 30) engine::Application::Quit();
    };
    engine::Runner::Game game;
    game.makeWindow = [&](const engine::PlayerOptions& pOptions) -> std::unique_ptr<engine::PlatformBackend> {
        m.Step("process and settings");
        return std::make_unique<TimedBackend>(engine::MakeSdlWindowBackend(pOptions), presented,
                                              [&] { m.Step("window and GL context"); });
    };
    UsePlayerStartUp(game);
    game.setup = [&] {
        StartAsReturningPlayer();
        int first = SetUpGame();
        m.Step("game set up");
        // A start that never reaches the game ends the run (reported as a failed measurement).
        engine::World::Get().AddPhaseHook(engine::FramePhase::EndOfFrame, [&] {
            if (NowNs(CLOCK_MONOTONIC) - pStartNs > 60e9) engine::Application::Quit();
        });
        return first;
    };
    int code = engine::Runner::Run(options, game);
    std::filesystem::remove(options.deviceProfile);
    if (code != 0 || gameMs < 0) {
        pError = "the player's start did not reach the game (exit code " + std::to_string(code) + ")";
        return std::nullopt;
    }
    nlohmann::json startup = nlohmann::json::array();
    for (const auto& [name, ms] : m.steps) startup.push_back({{"step", name}, {"ms", ms}});
    return nlohmann::json{{"name", "player"},
                          {"startup", startup},
                          {"first_frame_ms", firstMs},
                          {"game_frame_ms", gameMs},
                          {"longest_boot_frame_ms", longestBootMs},
                          {"peak_rss_kb", PeakRssKb()}};
}

int Child(const std::string& pWhich, const std::string& pData, double pStartNs, int pFrames, int pWarmup,
          const std::string& pOut) {
    std::string error;
    std::optional<nlohmann::json> result;
    if (pWhich == "floor" || pWhich == "floor rest")
        result = RunFloor(pStartNs, pFrames, pWarmup, pWhich == "floor rest", error);
    else if (pWhich == "player")
        result = RunPlayer(pData, pStartNs, error);
    else if (pWhich.rfind("rest ", 0) == 0)
        result = RunRest(pWhich.substr(5), pData, pStartNs, error);
    else
        result = RunGame(pWhich, pData, pStartNs, pFrames, pWarmup, error);
    if (!result) {
        std::fprintf(stderr, "renderbench %s: %s\n", pWhich.c_str(), error.c_str());
        return 1;
    }
    std::ofstream(pOut) << result->dump() << "\n";
    return 0;
}

// pShaderCache: a folder for the driver's shader cache in place of the user's (empty: the user's).
std::optional<nlohmann::json> Spawn(const std::string& pWhich, const std::string& pData, int pFrames, int pWarmup,
                                    const std::string& pShaderCache = "") {
    std::string out = (std::filesystem::temp_directory_path() /
                       ("renderbench-" + pWhich + "-" + std::to_string(getpid()) + ".json"))
                          .string();
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string frames = std::to_string(pFrames);
    std::string warmup = std::to_string(pWarmup);
    char start[32];
    std::snprintf(start, sizeof start, "%.0f", NowNs(CLOCK_MONOTONIC));
    pid_t pid = fork();
    if (pid == 0) {
        if (!pShaderCache.empty()) setenv("MESA_SHADER_CACHE_DIR", pShaderCache.c_str(), 1);
        std::vector<const char*> args = {exe.c_str(), "--child", pWhich.c_str(), "--data", pData.c_str(),
                                         "--start", start,   "--frames", frames.c_str(), "--warmup",
                                         warmup.c_str(),     "--out",    out.c_str(),    nullptr};
        execv(exe.c_str(), const_cast<char* const*>(args.data()));
        std::_Exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "renderbench: the %s run failed\n", pWhich.c_str());
        return std::nullopt;
    }
    std::ifstream in(out);
    nlohmann::json result = nlohmann::json::parse(in, nullptr, false);
    std::filesystem::remove(out);
    if (result.is_discarded()) return std::nullopt;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::string child, out, data;
    double start = 0;
    int frames = 600, warmup = 60, starts = 9, restStarts = 3, coldStarts = 3;
    const char* usage = "usage: renderbench [--frames N] [--starts N] [--rest-starts N] [--cold-starts N]\n";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fputs(usage, stderr);
            return 2;
        }
        if (arg == "--frames") frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--starts") starts = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rest-starts") restStarts = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--cold-starts") coldStarts = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--warmup") warmup = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--child") child = argv[++i];
        else if (arg == "--start") start = std::strtod(argv[++i], nullptr);
        else if (arg == "--out") out = argv[++i];
        else if (arg == "--data") data = argv[++i];
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (!child.empty()) return Child(child, data, start, frames, warmup, out);

    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / ("renderbench-" + std::to_string(getpid()))).string();
    fs::remove_all(folder);
    auto fail = [&] {
        fs::remove_all(folder);
        return 1;
    };
    // Both game runs share one data folder: settings, records and caches the first start
    // writes are there for the second and the later ones, as on a player's device.
    std::string dataFolder = folder + "/data";
    std::vector<nlohmann::json> results;
    for (const char* which : {"floor", "game, first start", "game"}) {
        auto result = Spawn(which, dataFolder, frames, warmup);
        if (!result) return fail();
        results.push_back(*result);
    }
    auto rest = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
    // At rest: the floor paced at 60 fps, and the player on three screens, in turns.
    std::vector<nlohmann::json> floorRest, restMain, restResult, restSkin;
    for (int i = 0; i < restStarts; ++i) {
        auto f = Spawn("floor rest", dataFolder, 1, 0);
        auto a = Spawn("rest main", dataFolder, 1, 0);
        auto b = Spawn("rest result", dataFolder, 1, 0);
        auto c = Spawn("rest skin", dataFolder, 1, 0);
        if (!f || !a || !b || !c) return fail();
        floorRest.push_back(*f);
        restMain.push_back(*a);
        restResult.push_back(*b);
        restSkin.push_back(*c);
    }
    // One start is at the mercy of the machine (disk, other processes, the last process's
    // teardown): the start-up figures are taken from short runs, the floor and the game in
    // turns, each after a second's rest (a player starts the game on a device at rest, not right
    // after another heavy process).
    // The player's usual start shows the start scene first; the game scene as the first scene
    // (no start scene) is measured as well.
    std::vector<nlohmann::json> floorStarts, gameStarts, playerStarts;
    for (int i = 0; i < starts; ++i) {
        rest();
        auto floor = Spawn("floor", dataFolder, 1, 0);
        rest();
        auto player = Spawn("player", dataFolder, 1, 0);
        rest();
        auto game = Spawn("game", dataFolder, 1, 0);
        if (!floor || !game || !player) return fail();
        floorStarts.push_back(*floor);
        gameStarts.push_back(*game);
        playerStarts.push_back(*player);
    }
    // A brand-new install: an empty driver shader cache and an empty data folder, each time.
    std::vector<nlohmann::json> floorCold, gameCold, playerCold;
    for (int i = 0; i < coldStarts; ++i) {
        std::string n = std::to_string(i);
        fs::create_directories(folder + "/cache-floor-" + n);
        fs::create_directories(folder + "/cache-game-" + n);
        fs::create_directories(folder + "/cache-player-" + n);
        rest();
        auto floor = Spawn("floor", folder + "/data-floor-" + n, 1, 0, folder + "/cache-floor-" + n);
        rest();
        auto player = Spawn("player", folder + "/data-player-" + n, 1, 0, folder + "/cache-player-" + n);
        rest();
        auto game = Spawn("game", folder + "/data-cold-" + n, 1, 0, folder + "/cache-game-" + n);
        if (!floor || !game || !player) return fail();
        floorCold.push_back(*floor);
        gameCold.push_back(*game);
        playerCold.push_back(*player);
    }
    fs::remove_all(folder);

    auto values = [](const std::vector<nlohmann::json>& pRuns, const char* pKey, double pScale = 1) {
        std::vector<double> v;
        for (const auto& r : pRuns) v.push_back(r[pKey].get<double>() * pScale);
        std::sort(v.begin(), v.end());
        return v;
    };
    auto median = [](const std::vector<double>& pV) { return pV.empty() ? 0.0 : pV[pV.size() / 2]; };
    auto range = [&](const std::vector<double>& pV, const char* pFormat) {
        char a[32], b[32], c[32], out[128];
        std::snprintf(a, sizeof a, pFormat, pV.front());
        std::snprintf(b, sizeof b, pFormat, median(pV));
        std::snprintf(c, sizeof c, pFormat, pV.back());
        std::snprintf(out, sizeof out, "%s (%s to %s)", b, a, c);
        return std::string(out);
    };
    auto row = [&](const char* pFigure, const std::vector<double>& pFloor, const std::vector<double>& pGame,
                   const char* pFormat) {
        std::printf("| %s | %s | %s | %.2fx |\n", pFigure, range(pFloor, pFormat).c_str(), range(pGame, pFormat).c_str(),
                    median(pFloor) > 0 ? median(pGame) / median(pFloor) : 0.0);
    };
    std::vector<nlohmann::json> gameRuns = {results[1], results[2]};
    std::vector<nlohmann::json> allGame = gameRuns;
    for (auto* runs : {&restMain, &restResult, &restSkin, &playerStarts, &playerCold}) allGame.insert(allGame.end(), runs->begin(), runs->end());
    std::vector<nlohmann::json> allFloor = {results[0]};
    allFloor.insert(allFloor.end(), floorRest.begin(), floorRest.end());

    std::printf("The game against the floor (an empty SDL2 + GL window), %dx%d; median (fastest to slowest)\n\n", kWidth,
                kHeight);
    std::printf("| Figure | Floor | Game | Game / floor (medians) |\n|---|---|---|---|\n");
    row("CPU at rest, main screen of level 200, process cores", values(floorRest, "rest_cores"),
        values(restMain, "rest_cores"), "%.2f");
    row("CPU at rest, result screen open, process cores", values(floorRest, "rest_cores"),
        values(restResult, "rest_cores"), "%.2f");
    row("CPU at rest, skin screen open, process cores", values(floorRest, "rest_cores"), values(restSkin, "rest_cores"),
        "%.2f");
    row("First frame, usual start (the start scene), ms", values(floorStarts, "first_frame_ms"),
        values(playerStarts, "first_frame_ms"), "%.0f");
    row("First frame, empty driver shader cache and data folder, ms", values(floorCold, "first_frame_ms"),
        values(playerCold, "first_frame_ms"), "%.0f");
    row("First frame, the game scene first (no start scene), ms", values(floorStarts, "first_frame_ms"),
        values(gameStarts, "first_frame_ms"), "%.0f");
    row("The same, empty driver shader cache and data folder, ms", values(floorCold, "first_frame_ms"),
        values(gameCold, "first_frame_ms"), "%.0f");
    row("Main-thread CPU per frame, ball in flight, ms (median of each run)", values({results[0]}, "thread_p50"),
        values(gameRuns, "thread_p50"), "%.2f");
    row("Process CPU per frame, ball in flight, ms (median of each run)", values({results[0]}, "process_p50"),
        values(gameRuns, "process_p50"), "%.1f");
    row("Peak resident memory, MB (every longer run)", values(allFloor, "peak_rss_kb", 1 / 1024.0),
        values(allGame, "peak_rss_kb", 1 / 1024.0), "%.1f");
    std::printf("\nAt rest, frames run per second by the player's loop (drawn or not): main %s, result %s, skin %s; "
                "%d starts each, %.0f s measured after %.0f s settling (the main screen: from its banner's arrival).\n",
                range(values(restMain, "rest_loop_rate"), "%.0f").c_str(),
                range(values(restResult, "rest_loop_rate"), "%.0f").c_str(),
                range(values(restSkin, "rest_loop_rate"), "%.0f").c_str(), restStarts, kRestSeconds, kSettleSeconds);
    if (restMain.front().contains("frames_drawn_per_s"))
        std::printf("At rest, frames drawn per second: main %s, result %s, skin %s.\n",
                    range(values(restMain, "frames_drawn_per_s"), "%.1f").c_str(),
                    range(values(restResult, "frames_drawn_per_s"), "%.1f").c_str(),
                    range(values(restSkin, "frames_drawn_per_s"), "%.1f").c_str());
    std::printf("First frames: %d usual starts and %d starts on an empty shader cache, floor and game in turns.\n",
                starts, coldStarts);
    std::printf("The player's start, from the start scene's last frame to the game scene's first, ms: usual start %s, "
                "empty shader cache %s; the start scene's longest frame after its first: %s and %s.\n\n",
                range(values(playerStarts, "game_frame_ms"), "%.0f").c_str(),
                range(values(playerCold, "game_frame_ms"), "%.0f").c_str(),
                range(values(playerStarts, "longest_boot_frame_ms"), "%.0f").c_str(),
                range(values(playerCold, "longest_boot_frame_ms"), "%.0f").c_str());

    std::printf("CPU time per frame in ms (process: all threads; main: the main thread), %d frames each\n\n", frames);
    std::printf("| Run | Process CPU median | Process CPU p95 | Main thread median | Main thread p95 | Wall median | "
                "Wall p95 | First frame | Peak RSS |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& r : results) {
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.0f ms | %.1f MB |\n",
                    r["name"].get<std::string>().c_str(), r["process_p50"].get<double>(),
                    r["process_p95"].get<double>(), r["thread_p50"].get<double>(), r["thread_p95"].get<double>(),
                    r["wall_p50"].get<double>(), r["wall_p95"].get<double>(), r["first_frame_ms"].get<double>(),
                    r["peak_rss_kb"].get<double>() / 1024.0);
    }
    std::printf("\nThe game runs had a ball in flight in %.0f%% and %.0f%% of their measured frames.\n",
                results[1]["in_flight"].get<double>() * 100, results[2]["in_flight"].get<double>() * 100);
    std::printf("Of each frame drawn they drew again %.0f%% and %.0f%% of the pixels on average (the rest kept),\n"
                "and finished again %.0f%% and %.0f%% of the window's.\n",
                results[1].value("redrawn_share", 1.0) * 100, results[2].value("redrawn_share", 1.0) * 100,
                results[1].value("window_share", 1.0) * 100, results[2].value("window_share", 1.0) * 100);

    // Each step's end as the median over a set of starts, and its own share.
    auto stepEnds = [](const std::vector<nlohmann::json>& pRuns) {
        std::vector<std::pair<std::string, std::vector<double>>> ends;
        for (const auto& run : pRuns) {
            const auto& steps = run["startup"];
            for (size_t i = 0; i < steps.size(); ++i) {
                if (ends.size() <= i) ends.emplace_back(steps[i]["step"].get<std::string>(), std::vector<double>{});
                ends[i].second.push_back(steps[i]["ms"].get<double>());
            }
        }
        for (auto& [name, v] : ends) std::sort(v.begin(), v.end());
        return ends;
    };
    auto stepTable = [&](const char* pTitle, const char* pA, const std::vector<nlohmann::json>& pRunsA, const char* pB,
                         const std::vector<nlohmann::json>& pRunsB) {
        auto a = stepEnds(pRunsA), b = stepEnds(pRunsB);
        std::printf("\n%s, ms from process start (step: end, own share; medians over %zu and %zu starts)\n\n"
                    "| Step | %s: ends at | Takes | %s: ends at | Takes |\n|---|---|---|---|---|\n",
                    pTitle, pRunsA.size(), pRunsB.size(), pA, pB);
        double before[2] = {0, 0};
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            double x = median(a[i].second), y = median(b[i].second);
            std::printf("| %s | %.0f | %.0f | %.0f | %.0f |\n", a[i].first.c_str(), x, x - before[0], y, y - before[1]);
            before[0] = x;
            before[1] = y;
        }
    };
    gameStarts.push_back(results[2]);
    stepTable("The player's start (the start scene first)", "Empty shader cache", playerCold, "Usual start",
              playerStarts);
    stepTable("The game scene as the first scene", "First start", {results[1]}, "Later start", gameStarts);
    return 0;
}
