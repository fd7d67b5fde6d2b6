#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/MathTypes.h"
#include "engine/platform/Application.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/render/gl/UiGeometry.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text;

// Turns Text graphics into glyph quads for the UI batch: the text is laid out exactly as
// TextMetrics measures it, rasterised at the size it covers on screen and drawn from the
// glyph atlas. The text's material adds effects: float "outline" with colour
// "outlineColor" traces the glyphs, floats "shadowX" / "shadowY" with colour "shadowColor"
// drop a copy behind them (UI units, y up). Needs a GL context.
class TextRenderer {
public:
    // Appends pText's quads to pMesh. pPixelsPerUnit is the screen scale of the text's
    // rectangle; pSnap puts glyphs on whole pixels (screen canvases without rotation).
    // pUseTexture is told each glyph's atlas texture before its quad goes in.
    void Append(const Text& pText, const Matrix4& pToWorld, float pPixelsPerUnit, Vector4 pColor, bool pSnap,
                UiMesh& pMesh, const std::function<void(unsigned int)>& pUseTexture);
    // Called once a frame before any Append.
    void BeginFrame();
    // Deletes the atlas textures.
    void Release();
    // The glyph bitmaps made so far.
    const GlyphAtlas& atlas() const { return m_Atlas; }

private:
    // A text's layout, kept while everything it was made from stays the same.
    struct CachedLayout {
        std::string text, font;
        int fontSize = 0;
        Vector2 box{0, 0};
        bool wrap = false;
        TextAnchor alignment = TextAnchor::UpperLeft;
        float lineSpacing = 0, pixelsPerUnit = 0;
        SystemLanguage language = SystemLanguage::Unknown;
        std::uint64_t usedFrame = 0;
        TextLayoutResult layout;
    };
    const TextLayoutResult& LayoutOf(const Text& pText, float pPixelsPerUnit);

    GlyphAtlas m_Atlas;
    std::unordered_map<const Text*, CachedLayout> m_Layouts;
    std::uint64_t m_Frame = 0;
};

}  // namespace engine
