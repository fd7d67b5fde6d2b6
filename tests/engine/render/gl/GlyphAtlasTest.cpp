#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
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

    // The page's texels (red channel), read through a framebuffer; a page is kPageWidth wide.
    std::vector<unsigned char> ReadPage(unsigned int pTexture, int pHeight) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTexture, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::vector<unsigned char> rgba(std::size_t(GlyphAtlas::kPageWidth) * std::size_t(pHeight) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GlyphAtlas::kPageWidth, pHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        std::vector<unsigned char> red(rgba.size() / 4);
        for (std::size_t i = 0; i < red.size(); ++i) red[i] = rgba[i * 4];
        return red;
    }

    // Fills the whole page with full coverage, as whatever an uncleared page may hold.
    static void Soil(unsigned int pTexture, int pHeight) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTexture, 0);
        glViewport(0, 0, GlyphAtlas::kPageWidth, pHeight);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
    }

    // Checks that pGlyph's rectangle on its page holds ink and the texel frame around it none;
    // gives the glyph's top row.
    int ExpectFramed(const AtlasGlyph& pGlyph) {
        const int height = m_Atlas.pageHeight(pGlyph.Texture);
        EXPECT_GT(height, 0);
        if (height <= 0) return -1;
        const std::vector<unsigned char> page = ReadPage(pGlyph.Texture, height);
        const int x0 = int(pGlyph.UvTopLeft.x * float(GlyphAtlas::kPageWidth) + 0.5f);
        const int y0 = int(pGlyph.UvTopLeft.y * float(height) + 0.5f);
        EXPECT_EQ(int(pGlyph.UvSize.y * float(height) + 0.5f), pGlyph.Height);
        EXPECT_GE(x0, 1);
        EXPECT_GE(y0, 1);
        EXPECT_LT(x0 + pGlyph.Width, GlyphAtlas::kPageWidth);
        EXPECT_LT(y0 + pGlyph.Height, height);
        int ink = 0;
        for (int y = std::max(0, y0 - 1); y <= std::min(height - 1, y0 + pGlyph.Height); ++y)
            for (int x = std::max(0, x0 - 1); x <= std::min(GlyphAtlas::kPageWidth - 1, x0 + pGlyph.Width); ++x) {
                const unsigned char v = page[std::size_t(y) * GlyphAtlas::kPageWidth + std::size_t(x)];
                const bool frame = x < x0 || y < y0 || x >= x0 + pGlyph.Width || y >= y0 + pGlyph.Height;
                if (frame) {
                    EXPECT_EQ(v, 0) << "texel (" << x << ", " << y << ") around a glyph at (" << x0 << ", " << y0 << ")";
                    if (v) return y0;
                } else {
                    ink += v > 0;
                }
            }
        EXPECT_GT(ink, pGlyph.Width * pGlyph.Height / 8);
        return y0;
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
    Soil(first.Texture, m_Atlas.pageHeight(first.Texture));
    std::vector<AtlasGlyph> glyphs;
    // Enough 40-pixel glyphs to fill the first shelf of a page and start the next.
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        for (int outline : {0, 2}) glyphs.push_back(m_Atlas.Get(m_Font, c, outline));
    int secondShelf = 0;
    for (const AtlasGlyph& g : glyphs) {
        ASSERT_FALSE(g.empty());
        ASSERT_EQ(g.Texture, first.Texture) << "all of them fit on the first page";
        if (ExpectFramed(g) > int(first.UvTopLeft.y * float(m_Atlas.pageHeight(first.Texture)) + 0.5f)) ++secondShelf;
    }
    EXPECT_GT(secondShelf, 0);
    EXPECT_EQ(m_Atlas.pageCount(), 1);
}

// Pages are strips of the full width; a glyph taller than a strip gets a page tall enough for it,
// and the texts after it go on there. A page fills up into a new one.
TEST_F(GlyphAtlasTest, PagesFillUpAndATallGlyphGetsATallPage) {
    AtlasGlyph small = m_Atlas.Get(m_Font, U'a');
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(m_Atlas.pageHeight(small.Texture), GlyphAtlas::kPageHeight);

    FontFace* huge = FontLibrary::Open("", 360);
    ASSERT_NE(huge, nullptr);
    AtlasGlyph tall = m_Atlas.Get(huge, U'M', 4);
    ASSERT_FALSE(tall.empty());
    ASSERT_GT(tall.Height, GlyphAtlas::kPageHeight);
    EXPECT_NE(tall.Texture, small.Texture);
    const int tallHeight = m_Atlas.pageHeight(tall.Texture);
    EXPECT_GT(tallHeight, tall.Height + 1);
    EXPECT_LE(tallHeight, GlyphAtlas::kPageWidth);
    ExpectFramed(tall);
    AtlasGlyph after = m_Atlas.Get(m_Font, U'b');
    EXPECT_EQ(after.Texture, tall.Texture);
    ExpectFramed(after);
    ExpectFramed(small);

    // Glyphs enough to fill the tall page move on to a new one.
    FontFace* large = FontLibrary::Open("", 120);
    ASSERT_NE(large, nullptr);
    std::vector<AtlasGlyph> glyphs;
    for (int outline = 0; outline < 6 && m_Atlas.pageCount() < 3; ++outline)
        for (char32_t c = U'A'; c <= U'Z'; ++c) glyphs.push_back(m_Atlas.Get(large, c, outline));
    ASSERT_EQ(m_Atlas.pageCount(), 3);
    for (const AtlasGlyph& g : glyphs) {
        ASSERT_FALSE(g.empty());
        if (g.Texture != tall.Texture) ExpectFramed(g);
    }
}

// Past its budget of texels the atlas keeps taking glyphs for the frame being built, and starts
// over (no pages, every glyph stored again) when the next frame begins.
TEST_F(GlyphAtlasTest, AnAtlasPastItsBudgetStartsOverAtTheNextFrame) {
    FontFace* large = FontLibrary::Open("", 200);
    ASSERT_NE(large, nullptr);
    const long pageTexels = long(GlyphAtlas::kPageWidth) * GlyphAtlas::kPageHeight;
    for (int outline = 0; outline < 40 && long(m_Atlas.pageCount()) * pageTexels <= GlyphAtlas::kMaxTexels; ++outline)
        for (char32_t c = U'A'; c <= U'Z'; ++c) ASSERT_FALSE(m_Atlas.Get(large, c, outline).empty());
    ASSERT_GT(long(m_Atlas.pageCount()) * pageTexels, GlyphAtlas::kMaxTexels);
    m_Atlas.BeginFrame();
    EXPECT_EQ(m_Atlas.pageCount(), 0);
    AtlasGlyph again = m_Atlas.Get(large, U'A');
    EXPECT_FALSE(again.empty());
    EXPECT_EQ(m_Atlas.pageCount(), 1);
    ExpectFramed(again);
}
