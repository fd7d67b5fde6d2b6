/*
 * Checks two calculations of the render queue on plain values, with no window opened. One compares
 * two frames' lists of hashed boxes and gives the boxes that differ; the other projects a
 * world-space box to pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/gl/RenderQueue.h"

using namespace engine;

namespace {

using Shown = RenderQueue::Shown;

// Boxes are told apart by their x0.
std::vector<float> ChangedX(std::vector<Shown> pBefore, std::vector<Shown> pNow) {
    std::vector<Vector4> boxes;
    RenderQueue::Changes(pBefore, pNow, boxes);
    std::vector<float> xs;
    for (const Vector4& b : boxes) xs.push_back(b.x);
    // Sorting frees the expectations from the order in which boxes are reported. Repeats are kept,
    // so a box named twice fails.
    std::sort(xs.begin(), xs.end());
    return xs;
}

Shown At(std::uint64_t pHash, float pX) { return {pHash, Vector4(pX, 0, pX + 1, 1)}; }

TEST(ShownChanges, NamesTheOldAndNewPlacesOfWhatChangedCameOrWent) {
    struct Case {
        const char* what;
        std::vector<Shown> before, now;
        std::vector<float> changed;
    };
    const Case cases[] = {
        {"nothing changed, listed in another order", {At(1, 10), At(2, 20)}, {At(2, 20), At(1, 10)}, {}},
        {"one moved (its hash changes with it)", {At(1, 10), At(2, 20)}, {At(1, 10), At(3, 25)}, {20, 25}},
        {"one went", {At(1, 10), At(2, 20)}, {At(1, 10)}, {20}},
        {"one came", {At(1, 10)}, {At(1, 10), At(2, 20)}, {20}},
        {"of two equal ones, one went", {At(5, 30), At(5, 30)}, {At(5, 30)}, {30}},
        {"everything is new", {At(1, 10)}, {At(2, 20), At(3, 30)}, {10, 20, 30}},
        {"a first frame", {}, {At(1, 10)}, {10}},
    };
    for (const Case& c : cases) EXPECT_EQ(ChangedX(c.before, c.now), c.changed) << c.what;
}

TEST(ShownChanges, ScreenBoxesAreCutToTheFrameAndCoverItWhenBehindTheCamera) {
    // A camera at the origin looking down +z (clip w = z) over a 100 x 100 frame.
    Matrix4 viewProj = glm::perspectiveLH(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
    Vector4 box;
    // The near face lies at z = 9, where a half size of 1 projects to 50 / 9 = 5.56 pixels from
    // the centre: 50 - 5.56 - 2 = 42.44.
    ASSERT_TRUE(RenderQueue::ScreenBox(Bounds{{0, 0, 10}, {1, 1, 1}}, viewProj, 100, 100, 2, box));
    EXPECT_NEAR(box.x, 50 - 50.0f / 9 - 2, 0.01f) << "the near face, grown by the margin";
    EXPECT_NEAR(box.z, 50 + 50.0f / 9 + 2, 0.01f);
    // Spans x 11 to 13; the near right corner, 13 / 9, lands near pixel 122 before the cut.
    ASSERT_TRUE(RenderQueue::ScreenBox(Bounds{{12, 0, 10}, {1, 1, 1}}, viewProj, 100, 100, 2, box));
    EXPECT_EQ(box.z, 100.0f) << "cut at the frame's right side";
    EXPECT_FALSE(RenderQueue::ScreenBox(Bounds{{40, 0, 10}, {1, 1, 1}}, viewProj, 100, 100, 2, box)) << "off the frame";
    // Corners with w at or below zero have no usable projection, so the whole frame stands in.
    ASSERT_TRUE(RenderQueue::ScreenBox(Bounds{{0, 0, 0}, {1, 1, 1}}, viewProj, 100, 100, 2, box));
    EXPECT_EQ(box, Vector4(0, 0, 100, 100)) << "reaching behind the camera";
}

}  // namespace
