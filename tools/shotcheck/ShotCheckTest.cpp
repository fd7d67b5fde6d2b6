/*
 * Tests the pairing of balls with views, the colour fit and the whole check on data built in
 * memory; only the palette comes from the game's resources. One small made-up snapshot is the
 * common start: it is paired as it stands, spoilt in one way at a time to provoke an error, and
 * paired again to learn where to draw balls on a synthetic picture. Its object order and screen
 * points are tied to the expected values, so change them together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/shotcheck/ShotCheck.h"

namespace {

using nlohmann::json;

const std::string kContainer = "Game/Models/_Balls/BallContainerControl_";

json Object(const std::string& pPath, const std::string& pName, std::optional<std::pair<float, float>> pScreen) {
    json o = {{"path", pPath}, {"name", pName}, {"active", true}};
    if (pScreen) o["screen"] = {pScreen->first, pScreen->second};
    return o;
}

json Container(int pIndex) {
    return Object(kContainer + std::to_string(pIndex), "_Balls/BallContainerControl_" + std::to_string(pIndex),
                  std::pair{100.0f * float(pIndex + 1), 500.0f});
}

// Ball views of one container share both path and name, so only the screen point tells them apart.
json Ball(int pContainer, float pX, float pY) {
    return Object(kContainer + std::to_string(pContainer) + "/SelfAnim/_Balls/BallInfoControl",
                  "_Balls/BallInfoControl", std::pair{pX, pY});
}

// Two containers and an empty one; the second container's views are listed top ball first.
json Snapshot() {
    // Some tests edit objects by position: 0, 3 and 7 are the containers, 1 and 2 the balls of the
    // first, 4 to 6 those of the second. Screen y grows downwards, so the ball at y 400 is the
    // bottom one.
    return {{"objects", {Container(0), Ball(0, 100, 400), Ball(0, 100, 360), Container(1), Ball(1, 200, 320),
                         Ball(1, 200, 360), Ball(1, 200, 400), Container(2)}},
            {"game", {{"board", {{1, 2}, {3, 4, 5}, json::array()}}}}};
}

ShotRgb Shade(ShotRgb pColor, float pFactor) {
    auto f = [&](std::uint8_t c) { return std::uint8_t(std::lround(std::min(255.0f, float(c) * pFactor))); };
    return {f(pColor.r), f(pColor.g), f(pColor.b)};
}

// A lit-looking background: a vertical gradient with some noise.
ShotImage Backdrop() {
    ShotImage image(300, 600);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.Set(x, y, {std::uint8_t(40 + y / 6), std::uint8_t(60 + (x * 7 + y * 3) % 50), std::uint8_t(120 + x / 5)});
    return image;
}

// Shades from full brightness at the top row to 0.7 at the bottom, about 0.85 in the middle, so
// the colours in the picture differ from the palette's. Pixels off the picture are skipped because
// Set needs a point inside.
void Disc(ShotImage& pImage, float pX, float pY, int pRadius, ShotRgb pColor) {
    for (int dy = -pRadius; dy <= pRadius; ++dy)
        for (int dx = -pRadius; dx <= pRadius; ++dx)
            if (dx * dx + dy * dy <= pRadius * pRadius && pImage.Contains(int(pX) + dx, int(pY) + dy))
                pImage.Set(int(pX) + dx, int(pY) + dy, Shade(pColor, 1.0f - 0.3f * float(dy + pRadius) / float(2 * pRadius)));
}

const BallPalette& GamePalette() {
    static BallPalette palette = [] {
        std::string error;
        return BallPalette::FromGameResources(error);
    }();
    return palette;
}

}  // namespace

TEST(ShotCheckTest, PairsBallViewsWithTheBoardBottomFirst) {
    std::string error;
    auto balls = ShotCheck::ExpectedBalls(Snapshot(), error);
    ASSERT_TRUE(balls) << error;
    struct Want {
        int container, slot, colorId;
        float y;
    };
    // The second container's views go in as 320, 360, 400 and must come back reversed, paired with
    // colours 3, 4, 5.
    const Want wants[] = {{0, 0, 1, 400}, {0, 1, 2, 360}, {1, 0, 3, 400}, {1, 1, 4, 360}, {1, 2, 5, 320}};
    ASSERT_EQ(balls->size(), std::size(wants));
    for (std::size_t i = 0; i < balls->size(); ++i) {
        EXPECT_EQ((*balls)[i].container, wants[i].container) << i;
        EXPECT_EQ((*balls)[i].slot, wants[i].slot) << i;
        EXPECT_EQ((*balls)[i].colorId, wants[i].colorId) << i;
        EXPECT_EQ((*balls)[i].y, wants[i].y) << i;
    }
}

TEST(ShotCheckTest, RejectsSnapshotsWhoseViewsDisagreeWithTheBoard) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* message;
    };
    // Position 7 is the empty container, so removing it orphans no ball and only the count is
    // wrong. Messages count containers from 1: without position 2, container 0 has one view for
    // two balls and is reported as container 1.
    const Case cases[] = {
        {"no board", [](json& s) { s.erase("game"); }, "no game board"},
        {"a container view missing", [](json& s) { s["objects"].erase(7); }, "3 containers but the scene shows 2"},
        {"a ball view missing", [](json& s) { s["objects"].erase(2); }, "container 1 holds 2 balls"},
        {"a stray ball view", [](json& s) { s["objects"].push_back(Object("Elsewhere/_Balls/BallInfoControl", "_Balls/BallInfoControl", std::pair{1.0f, 1.0f})); }, "in no container view"},
        {"a ball view off screen", [](json& s) { s["objects"][1].erase("screen"); }, "no screen point"},
    };
    for (const Case& c : cases) {
        json snapshot = Snapshot();
        c.edit(snapshot);
        std::string error;
        EXPECT_FALSE(ShotCheck::ExpectedBalls(snapshot, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ShotCheckTest, FitsTheWashThatShiftedTheBallColours) {
    const BallPalette& palette = GamePalette();
    ASSERT_EQ(palette.size(), 14);
    // The largest possible result is 255 * 0.6 + 90 = 243, so no channel is cut off at 255, which
    // would bend the straight line being fitted.
    const std::array<float, 3> gain{0.5f, 0.6f, 0.45f}, offset{100, 90, 110};
    const BallPalette washed = palette.Washed(gain, offset);
    std::vector<ShotCheck::BallLook> looks;
    for (int id = 1; id <= palette.size(); ++id) {
        ShotCheck::BallLook look;
        look.ball.colorId = id;
        look.samples = 1;
        look.median = washed.ColorOf(id);
        looks.push_back(look);
    }
    ShotCheck::Wash fit = ShotCheck::FitWash(looks, palette);
    for (int c = 0; c < 3; ++c) {
        // The washed colours are stored as whole numbers, so the fit can only come close to the
        // true values.
        EXPECT_NEAR(fit.gain[std::size_t(c)], gain[std::size_t(c)], 0.01f) << c;
        EXPECT_NEAR(fit.offset[std::size_t(c)], offset[std::size_t(c)], 1.5f) << c;
    }
    for (int id = 1; id <= palette.size(); ++id) EXPECT_EQ(washed.Nearest(washed.ColorOf(id)), id) << id;
}

TEST(ShotCheckTest, PassesOnlyWhenTheBallsShowTheirColours) {
    const BallPalette& palette = GamePalette();
    struct Case {
        const char* what;
        std::vector<int> drawn;  // the colour drawn at each ball, board order
        bool blank;
        bool ok;
    };
    const Case cases[] = {
        {"right colours", {1, 2, 3, 4, 5}, false, true},
        {"two colours swapped", {2, 1, 3, 4, 5}, false, false},
        {"blank picture", {1, 2, 3, 4, 5}, true, false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto balls = ShotCheck::ExpectedBalls(Snapshot(), error);
        ASSERT_TRUE(balls) << error;
        ShotCheck::Options options;
        // A single flat colour has a dominant share of 1, above the default limit of 0.9.
        ShotImage image = c.blank ? ShotImage(300, 600, {20, 20, 20}) : Backdrop();
        // Slots are 40 pixels apart, so a disc's centre lies 14 below its ball's point. Radius 18
        // covers the sampled radius of 0.4 * 40 = 16 and is under half the spacing, so
        // neighbouring discs don't overlap.
        for (std::size_t i = 0; i < balls->size() && !c.blank; ++i)
            // The visible middle of a ball sits below its point, where the ball above does not cover it.
            Disc(image, (*balls)[i].x, (*balls)[i].y + options.dropShare * (*balls)[i].spacing, 18,
                 palette.ColorOf(c.drawn[i]));
        // One wrong ball in five still leaves a share of 0.8, the default limit; at 1 a single
        // miss fails the shot.
        options.minMatchShare = 1.0f;
        auto report = ShotCheck::Run(Snapshot(), image, palette, options);
        EXPECT_EQ(report.ok(), c.ok) << c.what << (report.failures.empty() ? "" : ": " + report.failures[0]);
    }
}
