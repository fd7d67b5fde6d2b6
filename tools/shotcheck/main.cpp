// shotcheck SNAPSHOT.json SHOT.png: checks a screenshot of the game scene for content and for
// the ball colours at the ball views' screen points listed in the state snapshot.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "tools/shotcheck/ShotCheck.h"

namespace {

// The defaults quoted here repeat the initial values in ShotCheck::Options, so a change there has
// to be made here too.
constexpr const char* kUsage =
    "usage: shotcheck [--min-match SHARE] [--radius SHARE] [--drop SHARE] [--verbose] [--no-balls] SNAPSHOT.json SHOT.png\n"
    "  --min-match  share of balls that must show their colour, 0..1 (default 0.8)\n"
    "  --radius     radius of the sampled disc, share of the slot spacing (default 0.4)\n"
    "  --drop       the disc's drop below the ball's point, share of the slot spacing (default 0.35)\n"
    "  --verbose    print what was seen at every ball\n"
    "  --no-balls   check only that the picture is not blank (a popup covers the board)\n"
    "exit: 0 passed, 1 a check failed, 2 bad arguments or unreadable input\n";

// Returns the exit code for bad input, so main can report a problem and leave in one statement.
int Usage(const std::string& pError) {
    std::fprintf(stderr, "shotcheck: %s\n%s", pError.c_str(), kUsage);
    return 2;
}

}  // namespace

// Arguments are settled first, then the snapshot, picture and palette are loaded, and only then
// does the check run. A problem before the check exits with 2, so a caller can tell unusable input
// from a shot that failed.
int main(int argc, char** argv) {
    ShotCheck::Options options;
    bool verbose = false;
    std::string snapshotPath, shotPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--min-match" || arg == "--radius" || arg == "--drop") && i + 1 < argc) {
            char* end = nullptr;
            double value = std::strtod(argv[++i], &end);
            // strtod leaves end at the first character it can't use: for 0.5x that is the x, and
            // the argument is refused.
            if (!end || *end) return Usage(arg + " needs a number");
            // Both ends of the range are allowed. The assignment below picks the option's field;
            // its last branch can only be --drop, since the outer test lets in just three names.
            if (value < 0 || value > 1) return Usage(arg + " is a share from 0 to 1");
            (arg == "--min-match" ? options.minMatchShare : arg == "--radius" ? options.radiusShare : options.dropShare) =
                float(value);
        } else if (arg == "--no-balls") {
            options.checkBalls = false;
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            // This comes before the path branches, so a file name that starts with a dash has to
            // be given as ./-name.
            return Usage("unknown option " + arg);
        } else if (snapshotPath.empty()) {
            snapshotPath = arg;
        } else if (shotPath.empty()) {
            shotPath = arg;
        } else {
            return Usage("too many arguments");
        }
    }
    // The second path is filled only after the first, so this one test covers both.
    if (shotPath.empty()) return Usage("a snapshot and a screenshot are needed");

    engine::Log::SetEcho(false);
    std::ifstream in(snapshotPath);
    if (!in) return Usage("can't read the snapshot " + snapshotPath);
    // With exceptions turned off, malformed JSON gives a discarded value, which the next line
    // turns into a usage error.
    nlohmann::json snapshot = nlohmann::json::parse(in, nullptr, false);
    if (snapshot.is_discarded() || !snapshot.is_object()) return Usage("the snapshot " + snapshotPath + " is not a JSON object");
    std::string error;
    auto image = ShotImage::Load(shotPath, error);
    if (!image) return Usage(error);
    BallPalette palette = BallPalette::FromGameResources(error);
    if (palette.size() == 0) return Usage(error);

    ShotCheck::Report report = ShotCheck::Run(snapshot, *image, palette, options);
    // Printed before the verdict, so the details appear for passing and failing shots alike.
    // Indices are shown from 1: container 0, slot 2 reads as container 1 ball 3.
    if (verbose)
        for (const auto& look : report.balls)
            std::printf("  container %2d ball %d at (%6.1f, %6.1f): colour %2d, seen %2d, median #%02x%02x%02x of %d pixels\n",
                        look.ball.container + 1, look.ball.slot + 1, double(look.ball.x), double(look.ball.y),
                        look.ball.colorId, look.seenId, look.median.r, look.median.g, look.median.b, look.samples);
    const auto& c = report.content;
    const auto& w = report.wash;
    std::printf("shotcheck %s: %dx%d, %d colours, luma deviation %.1f; colour gains %.2f %.2f %.2f; "
                "%d of %zu balls show their colour\n",
                shotPath.c_str(), image->width(), image->height(), c.distinctColors, double(c.lumaStdDev),
                double(w.gain[0]), double(w.gain[1]), double(w.gain[2]), report.matched, report.balls.size());
    if (report.ok()) return 0;
    // Failures go to stderr while the summary above goes to stdout, so the two can be captured
    // separately.
    for (const auto& failure : report.failures) std::fprintf(stderr, "shotcheck %s: %s\n", shotPath.c_str(), failure.c_str());
    return 1;
}
