#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/MathTypes.h"

struct SDL_Surface;

namespace engine {

struct FontFace;

// A glyph bitmap in the atlas. Offsets place the bitmap's top-left corner relative to the
// pen on the baseline, in pixels (x right, y down).
struct AtlasGlyph {
    unsigned int Texture = 0;
    // Texture coordinates of the bitmap's top-left corner and its size in them.
    Vector2 UvTopLeft{0, 0};
    Vector2 UvSize{0, 0};
    int OffsetX = 0;
    int OffsetY = 0;
    int Width = 0;
    int Height = 0;
    // No ink (a space): nothing to draw.
    bool empty() const { return Width <= 0 || Height <= 0; }
};

// Rasterised glyph coverage kept in single-channel GL textures, one glyph per (font, size,
// character, outline width) rasterised once. Pages are filled shelf by shelf; when the pages
// hold more than kMaxTexels, the whole atlas starts over at the next frame. Needs a GL context.
class GlyphAtlas {
public:
    // A page is a strip of the full width: a screen's texts fill a few hundred rows, and the
    // driver clears and keeps a page's every texel. A glyph too tall for a strip gets a page of
    // its own height (rounded up to a power of two, at most kPageWidth).
    static constexpr int kPageWidth = 1024;
    static constexpr int kPageHeight = 256;
    // Texels the pages may hold before the atlas starts over (four full 1024-square pages).
    static constexpr long kMaxTexels = 4L * 1024 * 1024;

    ~GlyphAtlas();
    // The bitmap of a character in pFont (a font from FontLibrary, so it carries its size),
    // traced pOutline pixels wider when pOutline is positive.
    AtlasGlyph Get(FontFace* pFont, char32_t pCodepoint, int pOutline = 0);
    // The bitmap of a run of letters shaped together in pFont (FontLibrary::Run gives the font).
    AtlasGlyph GetRun(FontFace* pFont, const std::u32string& pRun, int pOutline = 0);
    // Called before a frame's text is built: drops everything when the pages overflowed.
    void BeginFrame();
    // Deletes every texture (the GL context is going away).
    void Release();
    // Textures in use.
    int pageCount() const { return int(m_Pages.size()); }
    // Rows of the page pTexture (0 when it is none of this atlas's).
    int pageHeight(unsigned int pTexture) const;

private:
    struct Key {
        FontFace* font;
        char32_t codepoint;
        int outline;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Page {
        unsigned int texture = 0;
        int height = kPageHeight;
        int shelfX = 1, shelfY = 1, shelfHeight = 0;
    };
    AtlasGlyph Rasterise(FontFace* pFont, char32_t pCodepoint, int pOutline);
    // Copies the ink of a rendered bitmap into the atlas; its top-left pixel lies at
    // (pOriginX, pOriginY) from the pen on the baseline.
    AtlasGlyph Store(SDL_Surface* pSurface, int pOriginX, int pOriginY);
    bool Place(int pWidth, int pHeight, int& pPage, int& pX, int& pY);
    // A new page of at least pMinHeight rows becomes the one glyphs go to.
    bool AddPage(int pMinHeight);

    std::unordered_map<Key, AtlasGlyph, KeyHash> m_Glyphs;
    std::map<std::tuple<FontFace*, std::u32string, int>, AtlasGlyph> m_Runs;
    std::vector<Page> m_Pages;
    long m_Texels = 0;
    bool m_Overflowed = false;
};

}  // namespace engine
