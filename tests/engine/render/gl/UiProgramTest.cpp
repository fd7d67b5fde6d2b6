#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlProgramCache.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "support/GlWindowFixture.h"

using namespace engine;

namespace {

// A window whose data folder is new, as on a first start: the UI program is not in the program
// cache, so the first frame draws with a program made for the kinds of drawing it shows.
class UiProgramTest : public GlWindowFixture {
protected:
    static constexpr int kWidth = 96, kHeight = 160;

    void SetUp() override {
        OpenWindow(kWidth, kHeight);
        if (IsSkipped()) return;
        GameObject* go = GameObject::CreateUI("Canvas");
        m_Canvas = go->AddComponent<Canvas>();
    }

    // An image at pAt (pixels from the screen centre, y up), plain or a procedural shape.
    Image* Add(const char* pName, Vector2 pAt, Vector2 pSize, const char* pShape, Color pColor) {
        GameObject* go = GameObject::CreateUI(pName, m_Canvas->transform());
        go->rectTransform()->SetAnchoredPosition(pAt);
        go->rectTransform()->SetSizeDelta(pSize);
        auto* image = go->AddComponent<Image>();
        if (pShape) image->SetSprite(Sprite::Create(pName, pShape, pSize));
        image->SetColor(pColor);
        return image;
    }

    // Draws a frame; pBeforePresent runs between the drawing and the swap.
    void Frame(const std::function<void()>& pBeforePresent = {}) {
        GlDevice::RequestRedraw();
        World::Get().Frame(1.0f / 60);
        if (pBeforePresent) pBeforePresent();
        m_Window->Present();
    }

    std::vector<unsigned char> Read() {
        std::vector<unsigned char> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(GlDevice::ReadFrame(pixels, w, h));
        return pixels;
    }

    static std::array<int, 4> At(const std::vector<unsigned char>& pPixels, int pX, int pY) {
        const unsigned char* p = &pPixels[(size_t(pY) * kWidth + size_t(pX)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    Canvas* m_Canvas = nullptr;
};

}  // namespace

// The subset program draws what it was made for exactly as the full program does; the full one
// is built by a warm-up step whose pixel leaves the window as it was.
TEST_F(UiProgramTest, FirstFrameProgramMatchesTheFullOneUntilItTakesOver) {
    // A plain image over the bottom-left corner (where the warm-up pixel lands) and shapes
    // with an outline, a shadow, a gradient and a gloss.
    Add("Corner", {-40, -72}, {24, 24}, nullptr, {0.9f, 0.3f, 0.2f, 1});
    Add("Ball", {0, 30}, {60, 60}, "sdf:circle?outline=4&oc=ffffffcc&shadow=6&grad=0.3&gloss=0.5",
        {0.2f, 0.5f, 0.9f, 1});
    Add("Panel", {0, -30}, {80, 40}, "sdf:roundrect?r=12&shadow=4", {0.95f, 0.9f, 0.8f, 0.9f});
    Frame();
    ASSERT_TRUE(UiRenderer::drawingWithSubset()) << "a new install's first frame draws with a subset program";
    std::vector<unsigned char> subset = Read();

    std::array<int, 4> corner{};
    bool tookOver = false;
    for (int i = 0; i < 10 && !tookOver; ++i) {
        Frame([&] {
            if (UiRenderer::drawingWithSubset()) return;
            // The frame whose warm-up step built the full program, before its swap.
            unsigned char p[4] = {};
            glBindFramebuffer(GL_FRAMEBUFFER, GlDevice::OverlayFramebuffer());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            corner = {p[0], p[1], p[2], p[3]};
            tookOver = true;
        });
    }
    ASSERT_TRUE(tookOver) << "a warm-up step builds the full program";
    std::vector<unsigned char> full = Read();
    EXPECT_EQ(At(full, 0, kHeight - 1), corner) << "the warm-up pixel changed the frame";
    EXPECT_GT(At(full, 0, kHeight - 1)[0], 200) << "the corner image is drawn";
    ASSERT_EQ(subset.size(), full.size());
    size_t differing = 0;
    for (size_t i = 0; i < full.size(); ++i) differing += subset[i] != full[i];
    EXPECT_EQ(differing, 0u) << "the subset and the full program draw different pixels";

    // A later start finds the full program in the cache and draws with it from its first frame.
    m_Window->Shutdown();
    GlProgramCache::Reset();
    engine::PlayerOptions options;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    ASSERT_TRUE(m_Window->Init(options));
    Frame();
    EXPECT_FALSE(UiRenderer::drawingWithSubset());
    EXPECT_EQ(Read(), full);
}

// A frame with a kind of drawing the subset program lacks builds the full program at once.
TEST_F(UiProgramTest, KindOutsideTheSubsetIsDrawnWithTheFullProgram) {
    Add("Ball", {0, 30}, {60, 60}, "sdf:circle", {0.2f, 0.5f, 0.9f, 1});
    Frame();
    ASSERT_TRUE(UiRenderer::drawingWithSubset());
    Add("Star", {0, -40}, {60, 60}, "sdf:star?n=5&inner=0.5", {1, 0.8f, 0.1f, 1});
    Frame();
    EXPECT_FALSE(UiRenderer::drawingWithSubset());
    std::vector<unsigned char> pixels = Read();
    std::array<int, 4> star = At(pixels, kWidth / 2, kHeight / 2 + 40);
    EXPECT_GT(star[0], 200) << "the star is drawn";
    EXPECT_LT(star[2], 80);
}
