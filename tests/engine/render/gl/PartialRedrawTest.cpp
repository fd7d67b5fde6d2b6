#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "support/GlWindowFixture.h"

using namespace engine;

namespace {

// A board seen from above as the game shows it: a ground slab over wide water, balls and a glass
// standing on it with their contact shadows. Frames that draw only what changed must show what a
// whole frame shows.
class PartialRedrawTest : public GlWindowFixture {
protected:
    void SetUp() override { OpenWindow(160, 240); }

    GameObject* Add(const char* pName, Vector3 pAt, std::shared_ptr<Mesh> pMesh, std::shared_ptr<Material> pMaterial) {
        GameObject* go = GameObject::Create(pName);
        go->transform()->SetPosition(pAt);
        go->AddComponent<MeshFilter>(std::move(pMesh));
        go->AddComponent<MeshRenderer>(std::move(pMaterial));
        return go;
    }

    // The finished frame as the window has it before the swap, rows from the bottom.
    std::vector<unsigned char> WindowPixels() {
        std::vector<unsigned char> pixels(std::size_t(GlDevice::Width()) * std::size_t(GlDevice::Height()) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GlDevice::OverlayFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GlDevice::Width(), GlDevice::Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    // The same frame drawn whole into a target of its own, rows from the bottom as WindowPixels.
    std::vector<unsigned char> WholePixels() {
        std::vector<unsigned char> top;
        int w = 0, h = 0;
        EXPECT_TRUE(GlDevice::ReadFrame(top, w, h));
        std::vector<unsigned char> pixels(top.size());
        const std::size_t row = std::size_t(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy_n(top.begin() + std::ptrdiff_t(std::size_t(h - 1 - y) * row), row, pixels.begin() + std::ptrdiff_t(std::size_t(y) * row));
        return pixels;
    }

    // Pixels of pA and pB more than one level apart; pWorst gets the largest difference.
    static int Differing(const std::vector<unsigned char>& pA, const std::vector<unsigned char>& pB, int& pWorst) {
        int differing = 0;
        pWorst = 0;
        for (std::size_t i = 0; i < pA.size() && i < pB.size(); ++i) {
            int d = std::abs(int(pA[i]) - int(pB[i]));
            pWorst = std::max(pWorst, d);
            if (d > 1) ++differing;
        }
        return differing;
    }

    // The board: camera, ground, water, two balls (one to move), a glass.
    struct Board {
        GameObject* flying;
        GameObject* other;
        std::shared_ptr<Material> red;
        std::shared_ptr<Material> glass;
    };
    Board MakeBoard() {
        GameObject* cam = GameObject::Create("Camera");
        auto* camera = cam->AddComponent<Camera>();
        camera->SetMain(true);
        camera->SetBackgroundColor({0.55f, 0.7f, 0.85f, 1});
        cam->transform()->SetPosition({0, 9, -8});
        cam->transform()->SetRotation(glm::quat(Vector3(glm::radians(48.0f), 0, 0)));

        auto ground = std::make_shared<Material>("ground", ShadingKind::Ground);
        ground->SetColor({0.62f, 0.55f, 0.47f, 1});
        Add("Ground", {0, -0.5f, 0}, std::make_shared<Mesh>(Mesh::Box({9, 1, 10})), ground);
        auto water = std::make_shared<Material>("water", ShadingKind::Water);
        water->SetColor({0.3f, 0.65f, 0.85f, 0.8f});
        Add("Water", {0, -0.2f, 0}, std::make_shared<Mesh>(Mesh::Plane({60, 60}, 4)), water);
        auto sphere = std::make_shared<Mesh>(Mesh::Sphere(0.5f));
        auto red = std::make_shared<Material>("red", ShadingKind::Lit);
        red->SetColor({0.9f, 0.15f, 0.1f, 1});
        GameObject* flying = Add("Flying", {-2, 0.5f, -1}, sphere, red);
        GameObject* other = Add("Other", {2, 0.5f, 1}, sphere, red);
        auto glass = std::make_shared<Material>("glass", ShadingKind::Glass);
        glass->SetColor({0.9f, 0.95f, 1, 0.3f});
        Add("Glass", {0, 0.8f, 1.5f}, std::make_shared<Mesh>(Mesh::Box({1, 1.6f, 1})), glass);
        return {flying, other, red, glass};
    }
};

TEST_F(PartialRedrawTest, FramesDrawnInPartShowWhatAWholeFrameShows) {
    if (GlDevice::EdgeSmoothing() != GlDevice::Smoothing::Filter) GTEST_SKIP() << "only the edge-filter device draws in part";
    Board board = MakeBoard();
    GameObject* flying = board.flying;
    GameObject* other = board.other;
    std::shared_ptr<Material> red = board.red;
    std::shared_ptr<Material> glass = board.glass;

    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"a ball moves", [&] { flying->transform()->SetPosition({-1, 1.2f, -0.5f}); }},
        {"a ball rises (its shadow fades where it was)", [&] { flying->transform()->SetPosition({-0.5f, 3.0f, 0}); }},
        {"a ball flies over the water", [&] { flying->transform()->SetPosition({0, 1.5f, -5.6f}); }},
        {"only the water moves", [] {}},
        {"a ball is hidden", [&] { other->SetActive(false); }},
        {"a ball shows again", [&] { other->SetActive(true); }},
        {"a colour changes", [&] { red->SetColor({0.2f, 0.7f, 0.2f, 1}); }},
        {"a named value changes", [&] { glass->SetFloat("_RimStrength", 1.4f); }},
    };
    World::Get().Frame(1.0f / 60);
    m_Window->Present();
    for (const Step& step : steps) {
        step.apply();
        World::Get().Frame(1.0f / 60);
        ASSERT_TRUE(GlDevice::FrameDrawn()) << step.what;
        float share = GlDevice::RedrawnShare();
        float seconds = GlDevice::Seconds();
        std::vector<unsigned char> part = WindowPixels();
        m_Window->Present();
        EXPECT_GT(share, 0.0f) << step.what;
        EXPECT_LT(share, 0.8f) << step.what << " is drawn in part";

        // The same picture drawn whole (no time passes).
        GlDevice::RequestRedraw();
        World::Get().Frame(0.0f);
        EXPECT_EQ(GlDevice::RedrawnShare(), 1.0f) << step.what;
        EXPECT_EQ(GlDevice::Seconds(), seconds) << step.what;
        std::vector<unsigned char> whole = WindowPixels();
        m_Window->Present();
        ASSERT_EQ(part.size(), whole.size());
        int differing = 0, worst = 0;
        for (std::size_t i = 0; i < part.size(); ++i) {
            int d = std::abs(int(part[i]) - int(whole[i]));
            worst = std::max(worst, d);
            if (d > 1) ++differing;
        }
        EXPECT_EQ(differing, 0) << step.what << ": largest difference " << worst;
    }
}

}  // namespace

namespace {

// On a window that keeps its picture between presents, a frame finishes again only the tiles
// where the 3D picture (within the edge filter's reach) or the UI over it changed. Through a run
// of such frames, with the 3D and the UI changing, the window holds what a whole frame shows, and
// the rectangles a present shows hold every pixel that changed since the last present.
TEST_F(PartialRedrawTest, WindowKeepingItsPictureFinishesOnlyWhatChanged) {
    if (GlDevice::EdgeSmoothing() != GlDevice::Smoothing::Filter) GTEST_SKIP() << "only the edge-filter device draws in part";
    if (!GlDevice::WindowKeepsPicture()) GTEST_SKIP() << "the window system cannot show rectangles of a kept back buffer";
    Board board = MakeBoard();
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    auto image = [&](const char* pName, Vector2 pAt, Vector2 pSize, const char* pShape, Color pColor) {
        GameObject* go = GameObject::CreateUI(pName, canvas->transform());
        go->rectTransform()->SetAnchoredPosition(pAt);
        go->rectTransform()->SetSizeDelta(pSize);
        auto* img = go->AddComponent<Image>();
        if (pShape) img->SetSprite(Sprite::Create(pName, pShape, pSize));
        img->SetColor(pColor);
        return img;
    };
    // Pixels from the screen's centre, y up. The veil lies over a part of the board that never
    // changes; the shade over where the ball flies.
    Image* badge = image("Badge", {-50, 90}, {30, 30}, "sdf:circle?outline=3&oc=ffffffcc&shadow=4", {0.95f, 0.8f, 0.2f, 1});
    Image* meter = image("Meter", {40, -100}, {50, 14}, "sdf:roundrect?r=6", {0.2f, 0.8f, 0.3f, 1});
    Image* veil = image("Veil", {50, 25}, {50, 60}, nullptr, {0, 0, 0.1f, 0.4f});
    image("Shade", {-35, -15}, {50, 50}, "sdf:roundrect?r=8", {1, 1, 1, 0.35f});

    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"a ball moves under a translucent shape", [&] { board.flying->transform()->SetPosition({-1.2f, 1.0f, -1.2f}); }},
        {"only the water moves", [] {}},
        {"a UI element moves onto another", [&] { badge->rectTransform()->SetAnchoredPosition({-30, -10}); }},
        {"overlapping UI elements change order", [&] { badge->transform()->SetAsLastSibling(); }},
        {"a UI element changes colour", [&] { meter->SetColor({0.9f, 0.3f, 0.2f, 1}); }},
        {"a UI element grows", [&] { meter->rectTransform()->SetSizeDelta({70, 18}); }},
        {"a translucent element goes", [&] { veil->gameObject()->SetActive(false); }},
        {"and comes back", [&] { veil->gameObject()->SetActive(true); }},
        {"a ball and a UI element move together", [&] {
             board.flying->transform()->SetPosition({-0.4f, 2.5f, 0});
             badge->rectTransform()->SetAnchoredPosition({-45, 60});
         }},
        {"a ball flies over the water", [&] { board.flying->transform()->SetPosition({0, 1.5f, -5.6f}); }},
        {"a colour changes under the veil", [&] { board.glass->SetColor({0.6f, 0.9f, 1, 0.45f}); }},
    };
    const int w = GlDevice::Width(), h = GlDevice::Height();
    World::Get().Frame(1.0f / 60);
    m_Window->Present();
    // Read back as drawn whole, which leaves the window's picture in use: it is the same frame.
    std::vector<unsigned char> shown = WholePixels();
    std::vector<GlDevice::PixelRect> rects;
    for (const Step& step : steps) {
        step.apply();
        World::Get().Frame(1.0f / 60);
        ASSERT_TRUE(GlDevice::FrameDrawn()) << step.what;
        float share = GlDevice::WindowRedrawnShare();
        std::vector<unsigned char> part = WindowPixels();
        // Few enough that the closest are merged.
        ASSERT_TRUE(GlDevice::TakeWindowDamage(rects, 3)) << step.what;
        EXPECT_LE(rects.size(), 3u) << step.what;
        std::vector<unsigned char> whole = WholePixels();
        EXPECT_GT(share, 0.0f) << step.what;
        EXPECT_LT(share, 0.8f) << step.what << " is finished in part";

        int worst = 0;
        EXPECT_EQ(Differing(part, whole, worst), 0) << step.what << ": largest difference " << worst;
        // Every pixel that changed on the window is in a rectangle the present shows.
        int unshown = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::size_t at = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                bool changed = false;
                for (int c = 0; c < 3; ++c) changed |= std::abs(int(whole[at + c]) - int(shown[at + c])) > 1;
                if (!changed) continue;
                bool inside = std::any_of(rects.begin(), rects.end(), [&](const GlDevice::PixelRect& r) {
                    return x >= r.X0 && x < r.X1 && y >= r.Y0 && y < r.Y1;
                });
                unshown += !inside;
            }
        EXPECT_EQ(unshown, 0) << step.what << ": changed pixels outside the presented rectangles";
        shown = std::move(whole);
    }

    // A frame read back after something changed is not the window's picture: the passes have
    // compared their lists with it since, so the next frame finishes the window whole.
    board.flying->transform()->SetPosition({1, 1.0f, 0});
    WholePixels();
    World::Get().Frame(1.0f / 60);
    EXPECT_EQ(GlDevice::WindowRedrawnShare(), 1.0f);
    ASSERT_TRUE(GlDevice::TakeWindowDamage(rects));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].X1 - rects[0].X0, w);
    EXPECT_EQ(rects[0].Y1 - rects[0].Y0, h);
}

}  // namespace

namespace {

// The edge filter's output in a tile depends on more than the tile's own 3D picture: on the
// tiles beside it (the filter reads its neighbours) and on whether the filter runs there at all.
// On a window that keeps its picture, a tile is finished again when either changed.
TEST_F(PartialRedrawTest, FilteredTilesFollowTheirNeighboursAndTheFilter) {
    if (GlDevice::EdgeSmoothing() != GlDevice::Smoothing::Filter) GTEST_SKIP() << "only the edge-filter device draws in part";
    if (!GlDevice::WindowKeepsPicture()) GTEST_SKIP() << "the window system cannot show rectangles of a kept back buffer";
    MakeBoard();
    // A white square over the ground, drawn by a pass of its own, which names the square as a
    // place with edges while `edges` is set.
    constexpr int kX0 = 64, kX1 = 88, kY0 = 104, kY1 = 128, kSplit = 80;
    static_assert(kSplit % GlDevice::kChangeTile == 0);
    bool dark = false, drawnDark = false, edges = true;
    int square = GlDevice::AddPass(
        GlDevice::kScenePass + 1, "square",
        [&] {
            if (edges) GlDevice::SmoothRegion(kX0, kY0, kX1, kY1);
            glEnable(GL_SCISSOR_TEST);
            glScissor(kX0, kY0, kX1 - kX0, kY1 - kY0);
            glClearColor(1, 1, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            if (dark) {
                glScissor(kSplit, kY0, kX1 - kSplit, kY1 - kY0);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glDisable(GL_SCISSOR_TEST);
            drawnDark = dark;
        },
        [&] {
            GlDevice::Changed(0, 0, 0, 0);
            if (dark != drawnDark) GlDevice::Changed(kSplit, kY0, kX1, kY1);
            return std::uint64_t(dark) << 1 | std::uint64_t(edges);
        });
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    const Step steps[] = {
        // An edge against the unchanged tile to the left of the change.
        {"the square's right part, from a tile's edge on, turns black", [&] { dark = true; }},
        // Same pixels under the filter, unfiltered now: the square's edges lose their smoothing.
        {"the filter stops running over the square", [&] { edges = false; }},
    };
    World::Get().Frame(1.0f / 60);
    m_Window->Present();
    for (const Step& step : steps) {
        step.apply();
        World::Get().Frame(1.0f / 60);
        EXPECT_LT(GlDevice::WindowRedrawnShare(), 0.8f) << step.what;
        std::vector<unsigned char> part = WindowPixels();
        m_Window->Present();
        std::vector<unsigned char> whole = WholePixels();
        int worst = 0;
        EXPECT_EQ(Differing(part, whole, worst), 0) << step.what << ": largest difference " << worst;
    }
    GlDevice::RemovePass(square);
}

}  // namespace
