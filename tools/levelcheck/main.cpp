// Proves the packaged level tables and the random-level generator; exits non-zero when any
// level breaks a rule or has no solution. Boards are proven on every core.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/core/TextAssets.h"
#include "game/GameManager.h"
#include "tools/levelcheck/LevelCheck.h"

namespace {

void Usage() {
    std::cerr << "usage: levelcheck [--assets DIR] [--random N] [--seed S] [--report FILE] [--quiet]\n"
                 "  --assets DIR   resources root holding _GLD/ (default: the packaged assets)\n"
                 "  --random N     random boards to prove (default 3000)\n"
                 "  --seed S       seed of the random boards (default 1)\n"
                 "  --report FILE  also write the summary and both tables as Markdown to FILE\n"
                 "  --quiet        print only the summary and the failures\n";
}

}  // namespace

// Exit codes: 0 when nothing failed, 1 when loading or a check failed, 2 for bad arguments or a
// report that could not be written. The options are parsed first because the assets root must be
// set before InitGLD reads the tables.
int main(int argc, char** argv) {
    LevelCheck::Options options;
    std::string report;
    bool quiet = false;
    std::uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches no branch and ends in the usage
        // text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--assets" && hasValue) {
            engine::TextAssets::SetRoot(argv[++i]);
        } else if (arg == "--random" && hasValue) {
            options.RandomBoards = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--report" && hasValue) {
            report = argv[++i];
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            Usage();
            return 2;
        }
    }

    // The reader announces each table it loads from the resources; anything more is a fault in
    // the tables.
    std::vector<std::string> loadLines;
    int loadErrors = 0;
    // Collects all lines above Info while the tables load. The lambda holds references to
    // loadLines and loadErrors, so it must be removed while both still exist.
    const int sink = engine::Log::AddSink([&](engine::LogLevel pLevel, const std::string& pText) {
        if (pLevel == engine::LogLevel::Info) return;
        loadLines.push_back(pText);
        if (pLevel == engine::LogLevel::Error) ++loadErrors;
    });
    engine::Log::SetEcho(false);
    GameData data;
    data.InitGLD();
    // Must come before the errors below: a sink still in place would append to loadLines while the
    // loop walks over it.
    engine::Log::RemoveSink(sink);
    engine::Log::SetEcho(true);
    int loadFailures = 0;
    // Up to two warnings are accepted, one for each table. A third warning or a single error fails
    // the load; then every collected line is logged, but together they count as one failure.
    if (loadErrors > 0 || loadLines.size() > 2) {
        for (const auto& line : loadLines) engine::Log::Error("while loading the level tables: " + line);
        loadFailures = 1;
    }

    // The random range is proven on boards of the game's own generator.
    GameManager::SeedRandom(seed);
    LevelCheck check(options, BoardSolver());
    // The load failure is added outside Run, so it affects the exit code but is not among the
    // failures that check holds.
    const int failures = check.Run(data, GameManager::GetDataByNum) + loadFailures;
    // Processor time of the whole process so far, loading included, whereas the wall time printed
    // below covers just the two timed phases of Run. With several threads it can exceed the wall
    // time.
    const double cpuSeconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;

    if (!quiet) std::cout << check.LevelTable() << '\n' << check.RandomTable() << '\n';
    std::cout << check.Summary() << '\n';
    char timing[160];
    std::snprintf(timing, sizeof(timing), "Wall time: %.2f s (levels %.2f s, random boards %.2f s); CPU time: %.1f s\n",
                  check.LevelSeconds() + check.RandomSeconds(), check.LevelSeconds(), check.RandomSeconds(), cpuSeconds);
    std::cout << timing;

    if (!report.empty()) {
        std::ofstream out(report);
        out << check.Summary() << "\n\n" << check.LevelTable() << '\n' << check.RandomTable();
        // A file that did not open also leaves the stream failed, so one test after the writes
        // covers both cases.
        if (!out) {
            engine::Log::Error("cannot write the report " + report);
            return 2;
        }
    }
    return failures == 0 ? 0 : 1;
}
