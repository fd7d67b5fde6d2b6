/*
 * Checks a screenshot against a snapshot of the game state taken as JSON. Run first judges whether
 * the picture has enough variety to be more than a blank, then has ExpectedBalls work out where
 * each ball should be and which colour id it has. Look samples the pixels there, FitWash estimates
 * how the picture shifts the palette colours, and the shifted palette names the colour each sample
 * shows. The fit needs all samples first, so identification is a second pass over the same looks.
 * Problems are gathered as text in the report.
 */
#include "tools/shotcheck/ShotCheck.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "game/GameBallContainerControl.h"
#include "game/GameBallInfoControl.h"

namespace {

// Slot spacing in pixels when no container holds two balls to measure it.
constexpr float kFallbackSpacing = 16;

// An object's hierarchy path and its screen point. The flag placed tells a real point at (0, 0)
// from a missing one.
struct View {
    std::string path;
    float x = 0, y = 0;
    bool placed = false;
};

// Without a string path there is no view at all. A missing or malformed screen point only leaves
// placed false, so that ExpectedBalls can name the ball in its error, and containers can do
// without a point.
std::optional<View> ReadView(const nlohmann::json& pObject) {
    if (!pObject.is_object()) return std::nullopt;
    auto path = pObject.find("path");
    if (path == pObject.end() || !path->is_string()) return std::nullopt;
    View view{path->get<std::string>()};
    auto screen = pObject.find("screen");
    if (screen != pObject.end() && screen->is_array() && screen->size() == 2 && (*screen)[0].is_number() &&
        (*screen)[1].is_number()) {
        view.x = (*screen)[0].get<float>();
        view.y = (*screen)[1].get<float>();
        view.placed = true;
    }
    return view;
}

// Output longer than 511 characters is cut off by snprintf. The arguments must already have the
// types their format specifiers ask for, hence the casts at the callers.
std::string Text(const char* pFormat, auto... pArgs) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pFormat, pArgs...);
    return buffer;
}

}  // namespace

// Pairs the board's colour ids with the ball views on screen. Any mismatch between the two sets
// pError and returns nullopt, because a wrong pairing would blame the picture for colours it never
// had to show. An empty list is a valid result for a board without balls.
std::optional<std::vector<ShotCheck::ExpectedBall>> ShotCheck::ExpectedBalls(const nlohmann::json& pSnapshot,
                                                                           std::string& pError) {
    const nlohmann::json* board = nullptr;
    // board points into pSnapshot, so nothing is copied and the snapshot must outlive its use
    // here.
    if (auto game = pSnapshot.find("game"); game != pSnapshot.end() && game->is_object())
        if (auto b = game->find("board"); b != game->end() && b->is_array()) board = &*b;
    if (!board) {
        pError = "the snapshot has no game board (game.board)";
        return std::nullopt;
    }
    auto objects = pSnapshot.find("objects");
    if (objects == pSnapshot.end() || !objects->is_array()) {
        pError = "the snapshot has no objects list";
        return std::nullopt;
    }

    // Containers are recognised by the template path plus an underscore and any suffix, balls by a
    // name exactly equal to their template path.
    const std::string containerPrefix = std::string(GameBallContainerControl::TemplatePath) + "_";
    std::vector<View> containers;
    std::vector<View> balls;
    for (const auto& object : *objects) {
        auto name = object.find("name");
        if (name == object.end() || !name->is_string()) continue;
        const std::string& n = name->get_ref<const std::string&>();
        if (n == GameBallInfoControl::TemplatePath) {
            if (auto view = ReadView(object)) balls.push_back(*view);
        } else if (n.rfind(containerPrefix, 0) == 0) {
            if (auto view = ReadView(object)) containers.push_back(*view);
        }
    }
    // Container views are matched to the board by position: the i-th view in the objects list
    // stands for board entry i. Equal counts are the precondition for that.
    if (containers.size() != board->size()) {
        pError = Text("the board has %zu containers but the scene shows %zu container views", board->size(),
                      containers.size());
        return std::nullopt;
    }

    std::vector<std::vector<View>> byContainer(containers.size());
    for (const View& ball : balls) {
        int owner = -1;
        std::size_t ownerLength = 0;
        // The owner is the container with the longest path that encloses the ball. The slash test
        // keeps sibling names apart: a ball at A/C_10/ball starts with A/C_1, but the next
        // character is 0, so only A/C_10 matches.
        for (std::size_t i = 0; i < containers.size(); ++i) {
            const std::string& prefix = containers[i].path;
            if (ball.path.size() > prefix.size() && ball.path.compare(0, prefix.size(), prefix) == 0 &&
                ball.path[prefix.size()] == '/' && prefix.size() > ownerLength) {
                owner = int(i);
                ownerLength = prefix.size();
            }
        }
        if (owner < 0) {
            pError = "the ball view " + ball.path + " is in no container view";
            return std::nullopt;
        }
        // An unplaced view would count as y = 0 and be sorted as the topmost ball, taking the
        // wrong colour id.
        if (!ball.placed) {
            pError = "the ball view " + ball.path + " has no screen point";
            return std::nullopt;
        }
        byContainer[std::size_t(owner)].push_back(ball);
    }

    std::vector<ExpectedBall> expected;
    std::vector<float> spacings;
    for (std::size_t c = 0; c < containers.size(); ++c) {
        const nlohmann::json& ids = (*board)[c];
        auto& views = byContainer[c];
        // Ids and views are paired by slot below, so their numbers must agree. An entry that is
        // not an array is reported as holding 0 balls.
        if (!ids.is_array() || ids.size() != views.size()) {
            pError = Text("container %zu holds %zu balls on the board but shows %zu ball views", c + 1,
                          ids.is_array() ? ids.size() : std::size_t(0), views.size());
            return std::nullopt;
        }
        // Larger y is lower on the screen: the bottom ball comes first, as on the board.
        std::stable_sort(views.begin(), views.end(), [](const View& a, const View& b) { return a.y > b.y; });
        for (std::size_t s = 0; s < views.size(); ++s) {
            if (!ids[s].is_number_integer()) {
                pError = Text("container %zu ball %zu has no integer colour id", c + 1, s + 1);
                return std::nullopt;
            }
            expected.push_back({int(c), int(s), ids[s].get<int>(), views[s].x, views[s].y});
        }
        if (views.size() > 1) {
            const View& a = views.front();
            const View& b = views.back();
            // The mean gap is the distance from first to last ball over the number of gaps. Balls
            // at y 300, 280 and 260 in one column give 40 / 2 = 20.
            spacings.push_back(std::hypot(a.x - b.x, a.y - b.y) / float(views.size() - 1));
        }
    }
    // A lone ball takes the typical spacing of the other containers.
    float typical = kFallbackSpacing;
    if (!spacings.empty()) {
        // A median keeps one odd container from skewing the value. For an even count it is the
        // upper middle one: 14, 16, 18 and 20 give 18.
        std::nth_element(spacings.begin(), spacings.begin() + std::ptrdiff_t(spacings.size() / 2), spacings.end());
        typical = spacings[spacings.size() / 2];
    }
    for (ExpectedBall& ball : expected) ball.spacing = typical;
    // Walks over runs of balls with the same container, which lie together because they were
    // appended container by container. A run of two or more replaces the typical spacing with its
    // own.
    for (std::size_t i = 0; i < expected.size();) {
        std::size_t end = i;
        while (end < expected.size() && expected[end].container == expected[i].container) ++end;
        if (end - i > 1) {
            const ExpectedBall& a = expected[i];
            const ExpectedBall& b = expected[end - 1];
            float spacing = std::hypot(a.x - b.x, a.y - b.y) / float(end - i - 1);
            for (std::size_t k = i; k < end; ++k) expected[k].spacing = spacing;
        }
        // Moves on to the next container's first ball; end is always past i, so the loop advances.
        i = end;
    }
    return expected;
}

// Gathers the three figures Run uses to spot a blank picture: how many colours there are, how much
// brightness varies and how much the commonest colour covers.
ShotCheck::Content ShotCheck::MeasureContent(const ShotImage& pImage) {
    Content content;
    std::unordered_map<std::uint32_t, std::size_t> counts;
    double sum = 0, sumSquares = 0;
    for (int y = 0; y < pImage.height(); ++y)
        for (int x = 0; x < pImage.width(); ++x) {
            ShotRgb p = pImage.At(x, y);
            // Keeps the top five bits of each channel, so slight shading does not count as new
            // colours: 200 and 207 share a bucket, 208 starts the next.
            counts[std::uint32_t(p.r >> 3) << 10 | std::uint32_t(p.g >> 3) << 5 | std::uint32_t(p.b >> 3)]++;
            double luma = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
            sum += luma;
            sumSquares += luma * luma;
        }
    double n = double(pImage.width()) * double(pImage.height());
    // An empty picture keeps the default figures, as the divisions below would have no meaning.
    if (n == 0) return content;
    std::size_t dominant = 0;
    for (const auto& [key, count] : counts) dominant = std::max(dominant, count);
    content.distinctColors = int(counts.size());
    double mean = sum / n;
    // Variance as mean of squares minus square of mean. On a uniform picture rounding can push it
    // slightly below 0, and the square root would then be NaN.
    content.lumaStdDev = float(std::sqrt(std::max(0.0, sumSquares / n - mean * mean)));
    content.dominantShare = float(double(dominant) / n);
    return content;
}

// Samples a disc whose size and downward shift scale with the ball spacing, so the same options
// work at any resolution. With spacing 20 and a radiusShare of 0.25 the radius is 5 pixels; it
// never drops below 1.
ShotCheck::BallLook ShotCheck::Look(const ShotImage& pImage, const ExpectedBall& pBall, const Options& pOptions) {
    BallLook look;
    look.ball = pBall;
    std::vector<std::uint8_t> r, g, b;
    const int radius = std::max(1, int(std::lround(pBall.spacing * pOptions.radiusShare)));
    const int cx = int(std::lround(pBall.x)), cy = int(std::lround(pBall.y + pBall.spacing * pOptions.dropShare));
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            // Pixels outside the disc or the picture are skipped, so a ball partly off the edge is
            // judged by what remains. One wholly outside ends with 0 samples.
            if (dx * dx + dy * dy > radius * radius || !pImage.Contains(cx + dx, cy + dy)) continue;
            ShotRgb p = pImage.At(cx + dx, cy + dy);
            r.push_back(p.r);
            g.push_back(p.g);
            b.push_back(p.b);
        }
    look.samples = int(r.size());
    if (!r.empty()) {
        // The median ignores a minority of stray pixels such as highlights, which would pull a
        // mean. It is taken per channel, so the combined colour need not occur in the picture.
        // nth_element reorders the vector, which is harmless as it is not read again.
        auto median = [](std::vector<std::uint8_t>& v) {
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        look.median = {median(r), median(g), median(b)};
    }
    return look;
}

// Fits seen = gain * expected + offset by least squares, separately for each channel. If expected
// values 0 and 200 are seen as 40 and 140, the gain is 0.5 and the offset 40, just what
// BallPalette::Washed applies.
ShotCheck::Wash ShotCheck::FitWash(const std::vector<BallLook>& pLooks, const BallPalette& pPalette) {
    Wash wash;
    std::vector<std::pair<ShotRgb, ShotRgb>> pairs;  // expected, seen
    std::set<int> ids;
    // The id range has to be checked before ColorOf, which uses the id as an index. Balls without
    // samples have no colour to contribute.
    for (const BallLook& look : pLooks)
        if (look.samples > 0 && look.ball.colorId >= 1 && look.ball.colorId <= pPalette.size()) {
            pairs.emplace_back(pPalette.ColorOf(look.ball.colorId), look.median);
            ids.insert(look.ball.colorId);
        }
    // A single colour cannot fix both gain and offset, so the default wash is returned. This also
    // rules out an empty list, for which n would be 0.
    if (ids.size() < 2) return wash;
    auto channel = [](ShotRgb pColor, int pChannel) {
        return double(pChannel == 0 ? pColor.r : pChannel == 1 ? pColor.g : pColor.b);
    };
    const double n = double(pairs.size());
    for (int c = 0; c < 3; ++c) {
        double meanExpected = 0, meanSeen = 0;
        for (const auto& [expected, seen] : pairs) {
            meanExpected += channel(expected, c) / n;
            meanSeen += channel(seen, c) / n;
        }
        double covariance = 0, variance = 0;
        for (const auto& [expected, seen] : pairs) {
            covariance += (channel(expected, c) - meanExpected) * (channel(seen, c) - meanSeen);
            variance += (channel(expected, c) - meanExpected) * (channel(expected, c) - meanExpected);
        }
        // Colours alike in this channel leave its gain open; keep it unchanged then.
        double gain = variance > 1e-6 ? covariance / variance : 1.0;
        wash.gain[std::size_t(c)] = float(gain);
        // Makes the line pass through the two means. When the gain was kept at 1, the offset is
        // simply the average shift.
        wash.offset[std::size_t(c)] = float(meanSeen - gain * meanExpected);
    }
    return wash;
}

// A blank picture is noted but does not end the run, so the ball findings are still added. Only an
// unusable snapshot or a board without balls returns early.
ShotCheck::Report ShotCheck::Run(const nlohmann::json& pSnapshot, const ShotImage& pImage, const BallPalette& pPalette,
                                 const Options& pOptions) {
    Report report;
    report.content = MeasureContent(pImage);
    const Content& c = report.content;
    if (c.distinctColors < pOptions.minDistinctColors || c.lumaStdDev < pOptions.minLumaStdDev ||
        c.dominantShare > pOptions.maxDominantShare)
        report.failures.push_back(Text("the picture looks blank: %d distinct colours (at least %d), luma deviation "
                                       "%.1f (at least %.1f), one colour covers %.0f%% (at most %.0f%%)",
                                       c.distinctColors, pOptions.minDistinctColors, double(c.lumaStdDev),
                                       double(pOptions.minLumaStdDev), double(c.dominantShare * 100),
                                       double(pOptions.maxDominantShare * 100)));

    if (!pOptions.checkBalls) return report;
    std::string error;
    auto expected = ExpectedBalls(pSnapshot, error);
    if (!expected) {
        report.failures.push_back(error);
        return report;
    }
    if (expected->empty()) {
        report.failures.push_back("the board has no balls to look for");
        return report;
    }
    for (const ExpectedBall& ball : *expected) {
        BallLook look = Look(pImage, ball, pOptions);
        // A ball with an unknown id or no samples is reported here but still kept in report.balls,
        // so it counts in the total for the match share.
        if (ball.colorId < 1 || ball.colorId > pPalette.size())
            report.failures.push_back(Text("container %d ball %d has colour id %d, which has no colour",
                                           ball.container + 1, ball.slot + 1, ball.colorId));
        else if (look.samples == 0)
            report.failures.push_back(Text("container %d ball %d is off the picture at (%.1f, %.1f)",
                                           ball.container + 1, ball.slot + 1, double(ball.x), double(ball.y)));
        report.balls.push_back(look);
    }

    report.wash = FitWash(report.balls, pPalette);
    const auto& gain = report.wash.gain;
    // The weakest channel decides. With a gain near 0 the seen values hardly depend on the
    // expected ones, and the washed palette would shrink to nearly one value in that channel.
    if (*std::min_element(gain.begin(), gain.end()) < pOptions.minGain)
        report.failures.push_back(Text("the pixels at the balls barely follow the ball colours: channel gains %.2f "
                                       "%.2f %.2f (each at least %.2f)",
                                       double(gain[0]), double(gain[1]), double(gain[2]), double(pOptions.minGain)));
    // The palette is shifted to match the picture instead of correcting the pixels, so the
    // comparison takes place among the colours as they appear on screen.
    const BallPalette washed = pPalette.Washed(report.wash.gain, report.wash.offset);
    for (BallLook& look : report.balls) {
        // seenId has to be set before matches() is asked about this look.
        if (look.samples > 0) look.seenId = washed.Nearest(look.median);
        if (look.matches()) ++report.matched;
    }

    const int total = int(report.balls.size());
    // The required number is rounded up: a share of 0.9 over 12 balls is 10.8, so 11 must match.
    if (report.matched < int(std::ceil(pOptions.minMatchShare * float(total)))) {
        report.failures.push_back(Text("only %d of %d balls show their colour (at least %.0f%% must)", report.matched,
                                       total, double(pOptions.minMatchShare * 100)));
        // Single mismatches are listed only when the share is missed; tolerated ones show up just
        // as a lower matched count.
        for (const BallLook& look : report.balls)
            if (!look.matches())
                report.failures.push_back(Text("  container %d ball %d at (%.0f, %.0f): expected colour %d, the "
                                               "pixels (median #%02x%02x%02x) look like colour %d",
                                               look.ball.container + 1, look.ball.slot + 1, double(look.ball.x),
                                               double(look.ball.y), look.ball.colorId, look.median.r, look.median.g,
                                               look.median.b, look.seenId));
    }
    return report;
}
