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
// character, outline width) rasterised once. Pages are filled shelf by shelf; when too many
// pages fill up, the whole atlas starts over at the next frame. Needs a GL context.
class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 4;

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
        int shelfX = 1, shelfY = 1, shelfHeight = 0;
    };
    AtlasGlyph Rasterise(FontFace* pFont, char32_t pCodepoint, int pOutline);
    // Copies the ink of a rendered bitmap into the atlas; its top-left pixel lies at
    // (pOriginX, pOriginY) from the pen on the baseline.
    AtlasGlyph Store(SDL_Surface* pSurface, int pOriginX, int pOriginY);
    bool Place(int pWidth, int pHeight, int& pPage, int& pX, int& pY);
    bool AddPage();

    std::unordered_map<Key, AtlasGlyph, KeyHash> m_Glyphs;
    std::map<std::tuple<FontFace*, std::u32string, int>, AtlasGlyph> m_Runs;
    std::vector<Page> m_Pages;
    bool m_Overflowed = false;
};

}  // namespace engine
