#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "engine/render/gl/GlyphAtlas.h"
#include "engine/ui/FontLibrary.h"
#include "support/GlWindowFixture.h"

using namespace engine;

namespace {

class GlyphAtlasTest : public GlWindowFixture {
protected:
    void SetUp() override {
        OpenWindow(64, 64);
        if (IsSkipped()) return;
        std::string file;
        int index = 0;
        if (!FontLibrary::Resolve("", file, index)) GTEST_SKIP() << "no font found through fontconfig";
        m_Font = FontLibrary::Open("", 40);
        ASSERT_NE(m_Font, nullptr);
    }
    void TearDown() override {
        m_Atlas.Release();
        GlWindowFixture::TearDown();
    }

    // The page's texels (red channel), read through a framebuffer.
    std::vector<unsigned char> ReadPage(unsigned int pTexture) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTexture, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::vector<unsigned char> rgba(std::size_t(GlyphAtlas::kPageSize) * GlyphAtlas::kPageSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        std::vector<unsigned char> red(rgba.size() / 4);
        for (std::size_t i = 0; i < red.size(); ++i) red[i] = rgba[i * 4];
        return red;
    }

    // Fills the whole page with full coverage, as whatever an uncleared page may hold.
    static void Soil(unsigned int pTexture) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTexture, 0);
        glViewport(0, 0, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
    }

    FontFace* m_Font = nullptr;
    GlyphAtlas m_Atlas;
};

}  // namespace

// Linear filtering at a glyph's edge reads one texel beyond its rectangle: that frame reads as
// no coverage whatever the page held there before, and the glyph's ink is there inside it.
// Glyphs stored after the page was soiled cover both the shelf it was on and a new shelf.
TEST_F(GlyphAtlasTest, EachGlyphLiesInAFrameOfZerosWhateverThePageHeld) {
    AtlasGlyph first = m_Atlas.Get(m_Font, U'0');
    ASSERT_FALSE(first.empty());
    Soil(first.Texture);
    std::vector<AtlasGlyph> glyphs;
    // Enough 40-pixel glyphs to fill the first shelf of a 1024-texel page and start the next.
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        for (int outline : {0, 2}) glyphs.push_back(m_Atlas.Get(m_Font, c, outline));
    const std::vector<unsigned char> page = ReadPage(first.Texture);
    const int n = GlyphAtlas::kPageSize;
    int secondShelf = 0;
    for (const AtlasGlyph& g : glyphs) {
        ASSERT_FALSE(g.empty());
        ASSERT_EQ(g.Texture, first.Texture) << "all of them fit on the first page";
        const int x0 = int(g.UvTopLeft.x * float(n) + 0.5f), y0 = int(g.UvTopLeft.y * float(n) + 0.5f);
        if (y0 > int(first.UvTopLeft.y * float(n) + 0.5f)) ++secondShelf;
        int ink = 0;
        for (int y = y0 - 1; y <= y0 + g.Height; ++y)
            for (int x = x0 - 1; x <= x0 + g.Width; ++x) {
                const unsigned char v = page[std::size_t(y) * std::size_t(n) + std::size_t(x)];
                const bool frame = x < x0 || y < y0 || x >= x0 + g.Width || y >= y0 + g.Height;
                if (frame) ASSERT_EQ(v, 0) << "texel (" << x << ", " << y << ") around a glyph at (" << x0 << ", " << y0 << ")";
                else ink += v > 0;
            }
        EXPECT_GT(ink, g.Width * g.Height / 8);
    }
    EXPECT_GT(secondShelf, 0);
}
