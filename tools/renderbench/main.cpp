// renderbench: what a drawn frame costs. In one run it starts itself three times, under the same
// X server: once as the floor (an empty SDL2 window with an OpenGL ES 3.0 context, clear and swap
// only) and twice as the game (the player's game scene on level 200, fifteen containers, with a
// ball moving between two containers all the time), and prints a table of all three. The first
// game run starts on an empty data folder, as a new install does; the second starts again on the
// folder the first left behind, as every later start of the player does.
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
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ZelServiceObject.h"
#include "data/GameData.h"
#include "device/GameVibratorPlugin.h"
#include "engine/audio/sdl/SdlAudio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlayerOptions.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/player/Automation.h"
#include "engine/player/EngineSystems.h"
#include "game/GameBallInfoControl.h"
#include "game/GameScene.h"
#include "game/GameSetup.h"
#include "tools/renderbench/FrameStats.h"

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
                {"in_flight", pInFlightShare}};
    }
};

std::optional<nlohmann::json> RunFloor(double pStartNs, int pFrames, int pWarmup, std::string& pError) {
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
    for (int i = 0; i < pWarmup + pFrames; ++i)
        m.Frame(i >= pWarmup, [&] {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            glClearColor(0.2f, 0.4f, 0.8f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
        });
    nlohmann::json result = m.Result("floor", 0);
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
    engine::InstallSdlAudio();
    engine::InstallEngineSystems();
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
            if (!m.firstFrameMs) m.Step("first World::Frame");
            platform->Present();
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

int Child(const std::string& pWhich, const std::string& pData, double pStartNs, int pFrames, int pWarmup,
          const std::string& pOut) {
    std::string error;
    std::optional<nlohmann::json> result = pWhich == "floor" ? RunFloor(pStartNs, pFrames, pWarmup, error)
                                                             : RunGame(pWhich, pData, pStartNs, pFrames, pWarmup, error);
    if (!result) {
        std::fprintf(stderr, "renderbench %s: %s\n", pWhich.c_str(), error.c_str());
        return 1;
    }
    std::ofstream(pOut) << result->dump() << "\n";
    return 0;
}

std::optional<nlohmann::json> Spawn(const std::string& pWhich, const std::string& pData, int pFrames, int pWarmup) {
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
    int frames = 600, warmup = 60, starts = 9;
    const char* usage = "usage: renderbench [--frames N] [--starts N]\n";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fputs(usage, stderr);
            return 2;
        }
        if (arg == "--frames") frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--starts") starts = std::max(1, std::atoi(argv[++i]));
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

    // Both game runs share one data folder: settings, records and caches the first start
    // writes are there for the second, as on a player's device.
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / ("renderbench-" + std::to_string(getpid()))).string();
    fs::remove_all(folder);
    std::vector<nlohmann::json> results;
    for (const char* which : {"floor", "game, first start", "game"}) {
        auto result = Spawn(which, folder, frames, warmup);
        if (!result) {
            fs::remove_all(folder);
            return 1;
        }
        results.push_back(*result);
    }
    // One start is at the mercy of the machine (disk, other processes, the last process's
    // teardown): the start-up figures are taken again from short runs, the floor and the game in
    // turns, each after a second's rest (a player starts the game on a device at rest, not right
    // after another heavy process), and reported as medians.
    std::vector<nlohmann::json> floorStarts, gameStarts;
    auto rest = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
    for (int i = 0; i < starts; ++i) {
        rest();
        auto floor = Spawn("floor", folder, 1, 0);
        rest();
        auto game = Spawn("game", folder, 1, 0);
        if (!floor || !game) {
            fs::remove_all(folder);
            return 1;
        }
        floorStarts.push_back(*floor);
        gameStarts.push_back(*game);
    }
    fs::remove_all(folder);
    std::printf("CPU time per frame in ms (process: all threads; main: the main thread), %dx%d, %d frames each\n\n",
                kWidth, kHeight, frames);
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
    auto firstFrames = [](const std::vector<nlohmann::json>& pRuns) {
        std::vector<double> ms;
        for (const auto& r : pRuns) ms.push_back(r["first_frame_ms"].get<double>());
        std::sort(ms.begin(), ms.end());
        return ms;
    };
    std::vector<double> floorMs = firstFrames(floorStarts), gameMs = firstFrames(gameStarts);
    std::printf("\nTime to the first frame over %d more starts each, floor and game in turns (ms)\n\n"
                "| Run | Median | Fastest | Slowest |\n|---|---|---|---|\n", starts);
    std::printf("| floor | %.0f | %.0f | %.0f |\n", floorMs[floorMs.size() / 2], floorMs.front(), floorMs.back());
    std::printf("| game | %.0f | %.0f | %.0f |\n", gameMs[gameMs.size() / 2], gameMs.front(), gameMs.back());

    // Each step's end, as the median over the game's later starts (the long run's included).
    std::vector<std::vector<double>> stepEnds;
    std::vector<std::string> stepNames;
    gameStarts.push_back(results[2]);
    for (const auto& run : gameStarts) {
        const auto& steps = run["startup"];
        for (size_t i = 0; i < steps.size(); ++i) {
            if (stepEnds.size() <= i) {
                stepEnds.emplace_back();
                stepNames.push_back(steps[i]["step"].get<std::string>());
            }
            stepEnds[i].push_back(steps[i]["ms"].get<double>());
        }
    }
    std::printf("\nThe game's start-up, ms from process start (step: end, own share); later starts: medians "
                "over %zu starts\n\n| Step | First start: ends at | Takes | Later start: ends at | Takes |\n"
                "|---|---|---|---|---|\n",
                gameStarts.size());
    const auto& first = results[1]["startup"];
    double before[2] = {0, 0};
    for (size_t i = 0; i < std::min(first.size(), stepEnds.size()); ++i) {
        std::vector<double>& ends = stepEnds[i];
        std::sort(ends.begin(), ends.end());
        double a = first[i]["ms"].get<double>(), b = ends[ends.size() / 2];
        std::printf("| %s | %.0f | %.0f | %.0f | %.0f |\n", first[i]["step"].get<std::string>().c_str(), a, a - before[0],
                    b, b - before[1]);
        before[0] = a;
        before[1] = b;
    }
    return 0;
}
