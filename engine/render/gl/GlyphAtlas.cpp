#include "engine/render/gl/GlyphAtlas.h"

#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/ui/FontLibrary.h"

namespace engine {

size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    return std::hash<const void*>()(k.font) ^ (size_t(k.codepoint) * 0x9E3779B97F4A7C15ull) ^ size_t(k.outline) << 1;
}

GlyphAtlas::~GlyphAtlas() {
    // Textures can only go while a context is current; Release does that.
    m_Pages.clear();
}

void GlyphAtlas::Release() {
    for (Page& p : m_Pages)
        if (p.texture) glDeleteTextures(1, &p.texture);
    m_Pages.clear();
    m_Glyphs.clear();
    m_Runs.clear();
    m_Texels = 0;
    m_Overflowed = false;
}

int GlyphAtlas::pageHeight(unsigned int pTexture) const {
    for (const Page& p : m_Pages)
        if (p.texture == pTexture) return p.height;
    return 0;
}

void GlyphAtlas::BeginFrame() {
    if (!m_Overflowed) return;
    Log::Info("glyph atlas full: starting it over");
    Release();
}

bool GlyphAtlas::AddPage(int pMinHeight) {
    Page page;
    while (page.height < pMinHeight && page.height < kPageWidth) page.height *= 2;
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    // The page is given no pixels: a texel is only ever read inside a stored glyph's rectangle
    // or the one-texel frame of zeros stored around it, so the rest is never cleared, and the
    // driver's storage for it is never touched (a fresh page costs no memory until it fills).
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageWidth, page.height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_Pages.push_back(page);
    m_Texels += long(kPageWidth) * page.height;
    return page.texture != 0;
}

bool GlyphAtlas::Place(int pWidth, int pHeight, int& pPage, int& pX, int& pY) {
    // One texel of gap between glyphs and at the page's top and left edges holds the frame of zeros
    // stored around each glyph, which linear filtering reads at its edges.
    int w = pWidth + 1, h = pHeight + 1;
    if (w >= kPageWidth || h >= kPageWidth) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_Pages.empty() || attempt == 1) {
            // Past the budget the atlas still takes glyphs (up to twice it) until the next frame
            // starts it over.
            if (m_Texels >= kMaxTexels * 2 || !AddPage(h + 1)) return false;
            if (m_Texels > kMaxTexels) m_Overflowed = true;
        }
        Page& page = m_Pages.back();
        if (page.shelfX + w > kPageWidth) {
            page.shelfY += page.shelfHeight;
            page.shelfX = 1;
            page.shelfHeight = 0;
        }
        if (page.shelfY + h <= page.height) {
            pPage = int(m_Pages.size()) - 1;
            pX = page.shelfX;
            pY = page.shelfY;
            page.shelfX += w;
            page.shelfHeight = std::max(page.shelfHeight, h);
            return true;
        }
    }
    return false;
}

AtlasGlyph GlyphAtlas::Get(FontFace* pFont, char32_t pCodepoint, int pOutline) {
    Key key{pFont, pCodepoint, std::max(0, pOutline)};
    if (auto it = m_Glyphs.find(key); it != m_Glyphs.end()) return it->second;
    AtlasGlyph glyph = pFont ? Rasterise(pFont, pCodepoint, key.outline) : AtlasGlyph{};
    m_Glyphs.emplace(key, glyph);
    return glyph;
}

AtlasGlyph GlyphAtlas::GetRun(FontFace* pFont, const std::u32string& pRun, int pOutline) {
    auto key = std::make_tuple(pFont, pRun, std::max(0, pOutline));
    if (auto it = m_Runs.find(key); it != m_Runs.end()) return it->second;
    AtlasGlyph glyph;
    if (pFont && !pRun.empty()) {
        FontLibrary::PrepareShaping(pFont, pRun[0]);
        TTF_Font* font = FontLibrary::Sized(pFont);
        int outline = std::get<2>(key);
        if (outline > 0) TTF_SetFontOutline(font, outline);
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(font, FontLibrary::ToUtf8(pRun).c_str(), SDL_Color{255, 255, 255, 255});
        if (outline > 0) TTF_SetFontOutline(font, 0);
        if (surface) {
            glyph = Store(surface, -outline, -TTF_FontAscent(font) - outline);
            SDL_FreeSurface(surface);
        }
    }
    m_Runs.emplace(std::move(key), glyph);
    return glyph;
}

AtlasGlyph GlyphAtlas::Rasterise(FontFace* pFont, char32_t pCodepoint, int pOutline) {
    TTF_Font* font = FontLibrary::Sized(pFont);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, Uint32(pCodepoint), &minx, &maxx, &miny, &maxy, &advance) != 0) return {};
    if (pOutline > 0) TTF_SetFontOutline(font, pOutline);
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, Uint32(pCodepoint), SDL_Color{255, 255, 255, 255});
    if (pOutline > 0) TTF_SetFontOutline(font, 0);
    if (!surface) return {};
    // The rendered bitmap starts at the line's top, left of the pen by any negative bearing,
    // and an outline widens it on every side.
    AtlasGlyph glyph = Store(surface, std::min(0, minx) - pOutline, -TTF_FontAscent(font) - pOutline);
    SDL_FreeSurface(surface);
    return glyph;
}

AtlasGlyph GlyphAtlas::Store(SDL_Surface* pSurface, int pOriginX, int pOriginY) {
    AtlasGlyph glyph;
    SDL_Surface* argb = pSurface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? pSurface
                            : SDL_ConvertSurfaceFormat(pSurface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return glyph;
    SDL_LockSurface(argb);
    auto alphaAt = [argb](int x, int y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        return std::uint8_t(row[x] >> 24);
    };
    // Trim the bitmap to its ink so the atlas holds no empty margins.
    int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
            if (alphaAt(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 >= x0) {
        int w = x1 - x0 + 1, h = y1 - y0 + 1;
        int page = 0, ax = 0, ay = 0;
        if (Place(w, h, page, ax, ay)) {
            // The bitmap goes in with a frame of zero texels on every side: linear filtering at
            // the rectangle's edge reads one texel beyond it. Place keeps that frame inside the
            // page and off every other glyph's ink (neighbours share a frame, all zeros).
            const int fw = w + 2, fh = h + 2;
            std::vector<std::uint8_t> coverage(size_t(fw) * size_t(fh), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    coverage[size_t(y + 1) * size_t(fw) + size_t(x + 1)] = alphaAt(x0 + x, y0 + y);
            glBindTexture(GL_TEXTURE_2D, m_Pages[size_t(page)].texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, ax - 1, ay - 1, fw, fh, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
            const float invW = 1.0f / float(kPageWidth), invH = 1.0f / float(m_Pages[size_t(page)].height);
            glyph.Texture = m_Pages[size_t(page)].texture;
            glyph.UvTopLeft = {float(ax) * invW, float(ay) * invH};
            glyph.UvSize = {float(w) * invW, float(h) * invH};
            glyph.Width = w;
            glyph.Height = h;
            glyph.OffsetX = pOriginX + x0;
            glyph.OffsetY = pOriginY + y0;
        } else {
            Log::Warning("glyph atlas: no room for a glyph of " + std::to_string(w) + "x" + std::to_string(h));
        }
    }
    SDL_UnlockSurface(argb);
    if (argb != pSurface) SDL_FreeSurface(argb);
    return glyph;
}

}  // namespace engine
