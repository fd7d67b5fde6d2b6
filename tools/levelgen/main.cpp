// Regenerates the two level tables from a fixed seed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/core/Log.h"
#include "tools/levelgen/LevelGenerator.h"
#include "tools/levelgen/LevelTableWriter.h"

namespace {

constexpr std::uint64_t kDefaultSeed = 20240617;

// Binary mode writes the text's line ends unchanged on every platform. Truncation happens on
// opening, so a failed write can leave the old table gone and the new one incomplete.
bool WriteText(const std::filesystem::path& pPath, const std::string& pText) {
    std::ofstream out(pPath, std::ios::binary | std::ios::trunc);
    out << pText;
    // Closing flushes the buffer, so a late failure such as a full disk reaches the stream state
    // before it is tested; the destructor would drop it.
    out.close();
    if (!out) engine::Log::Error("cannot write " + pPath.string());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = kDefaultSeed;
    std::filesystem::path root = BALLSORT_ASSETS_DIR;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag given last, without its value, fails the bounds check and falls through to the
        // usage text and exit code 2.
        if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--out" && i + 1 < argc) {
            root = argv[++i];
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            std::cerr << "usage: levelgen [--seed S] [--out DIR] [--verbose]\n"
                         "  writes DIR/_GLD/BallGLD - Level.csv and DIR/_GLD/BallGLD - Level_101_200.csv\n"
                         "  (DIR defaults to the packaged assets, S to " << kDefaultSeed << ")\n";
            return 2;
        }
    }

    LevelGenerator generator(seed);
    const auto levels = generator.Generate();
    if (verbose)
        for (const auto& level : levels) {
            char line[160];
            std::snprintf(line, sizeof(line), "level %3d: %2zu containers, target %5.1f, %2d moves, %7lld states, %5d tries\n",
                          level.Number, level.Start.size(), level.Target, level.Moves,
                          static_cast<long long>(level.Expanded), level.Attempts);
            std::cout << line << "           " << BoardRules::ToText(level.Start) << '\n';
        }

    const auto folder = root / "_GLD";
    std::error_code ec;
    // The error code overload does not throw; if the folder is missing afterwards, WriteText fails
    // to open its file and reports it.
    std::filesystem::create_directories(folder, ec);
    // Needs at least one level. The last number ends the second table, which starts at 101.
    const int last = levels.back().Number;
    const EconomySettings settings;
    // The second table is written only if the first succeeded; a failure there leaves the new
    // first table in place.
    const bool ok = WriteText(folder / "BallGLD - Level.csv", LevelTableWriter::FirstTable(settings, levels, 1, 100)) &&
                    WriteText(folder / "BallGLD - Level_101_200.csv", LevelTableWriter::LevelRows(levels, 101, last));
    if (!ok) return 1;
    std::cout << "wrote levels 1 to " << last << " to " << folder.string() << " (seed " << seed << ")\n";
    return 0;
}
