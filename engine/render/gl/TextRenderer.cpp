/*
 * Turns a text into textured quads in a shared UI mesh. Append fetches the layout from a per-text
 * cache, builds a list of layers (shadow, outline, face) from the material, and walks the laid-out
 * glyphs once for each layer, taking bitmaps from the glyph atlas. BeginFrame advances the frame
 * counter that both cache ageing and LayoutOf rely on, so it has to run before the frame's first
 * Append. Quads go into the mesh in drawing order, so a later layer covers an earlier one.
 */
#include "engine/render/gl/TextRenderer.h"

#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/render/Material.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"

namespace engine {
namespace {

bool IsBlank(char32_t c) { return c == U' ' || c == 0x3000 || c == 0xA0 || c == U'\t'; }

struct Layer {
    Vector2 offset;  // UI units, y up
    Vector4 color;
    int outline;     // pixels
};

}  // namespace

// Ageing runs on every 120th frame and drops entries last used more than 120 frames earlier.
// Dropping an entry ends the life of any reference LayoutOf returned for it.
void TextRenderer::BeginFrame() {
    m_Atlas.BeginFrame();
    ++m_Frame;
    // Layouts of texts not drawn for a while (gone, hidden) are dropped now and then.
    if (m_Frame % 120 == 0)
        std::erase_if(m_Layouts, [this](const auto& pEntry) { return pEntry.second.usedFrame + 120 < m_Frame; });
}

void TextRenderer::Release() {
    m_Atlas.Release();
    m_Layouts.clear();
}

// The cache is keyed by address, so a new text at a reused address can meet an old entry;
// comparing the inputs keeps it from getting the old layout. The returned reference survives later
// insertions into the map, but not BeginFrame's clean-up or Release.
const TextLayoutResult& TextRenderer::LayoutOf(const Text& pText, float pPixelsPerUnit) {
    Rect rect = pText.rectTransform()->rect();
    Vector2 box(rect.width, rect.height);
    CachedLayout& c = m_Layouts[&pText];
    c.usedFrame = m_Frame;
    // An input added to this comparison must also be copied below, or the layout is rebuilt on
    // each call. A fresh entry holds an empty string, which cannot match because Append turns
    // empty texts away first.
    bool same = c.text == pText.text() && c.font == pText.font() && c.fontSize == pText.fontSize() && c.box == box &&
                c.wrap == pText.wrap() && c.alignment == pText.alignment() && c.lineSpacing == pText.lineSpacing() &&
                c.pixelsPerUnit == pPixelsPerUnit && c.language == FontLibrary::language();
    if (!same) {
        c.text = pText.text();
        c.font = pText.font();
        c.fontSize = pText.fontSize();
        c.box = box;
        c.wrap = pText.wrap();
        c.alignment = pText.alignment();
        c.lineSpacing = pText.lineSpacing();
        c.pixelsPerUnit = pPixelsPerUnit;
        c.language = FontLibrary::language();
        c.layout = TextMetrics::Layout(pText, pPixelsPerUnit);
    }
    return c.layout;
}

void TextRenderer::Append(const Text& pText, const Matrix4& pToWorld, float pPixelsPerUnit, Vector4 pColor,
                          bool pSnap, UiMesh& pMesh, const std::function<void(unsigned int)>& pUseTexture) {
    RectTransform* rt = pText.rectTransform();
    if (!rt || pText.text().empty()) return;
    // A zero, tiny, infinite or NaN scale falls back to 1, which keeps the division by ppu further
    // down finite.
    float ppu = pPixelsPerUnit > 0.01f && std::isfinite(pPixelsPerUnit) ? pPixelsPerUnit : 1.0f;
    const TextLayoutResult& layout = LayoutOf(pText, ppu);
    FontFace* font = FontLibrary::Open(pText.font(), TextMetrics::PixelSize(pText.fontSize(), ppu));
    if (!font || layout.Glyphs.empty()) return;

    std::vector<Layer> layers;
    if (const Material* m = pText.material().get()) {
        if (m->HasFloat("shadowX") || m->HasFloat("shadowY")) {
            // Effect colours take the text's alpha but not its RGB, so shadow and outline fade
            // together with the face.
            Color c = m->GetColor("shadowColor", {0, 0, 0, 0.5f});
            layers.push_back({{m->GetFloat("shadowX"), m->GetFloat("shadowY")}, {c.r, c.g, c.b, c.a * pColor.a}, 0});
        }
        if (float outline = m->GetFloat("outline"); outline > 0) {
            Color c = m->GetColor("outlineColor", {0, 0, 0, 1});
            // The outline is a whole number of pixels, at least one: 1.5 units at 2 pixels per
            // unit gives 3, and 0.2 units at scale 1 still gives 1.
            int px = std::max(1, int(std::lround(outline * ppu)));
            layers.push_back({{0, 0}, {c.r, c.g, c.b, c.a * pColor.a}, px});
        }
    }
    layers.push_back({{0, 0}, pColor, 0});

    Rect rect = rt->rect();
    Vector2 topLeft(rect.x, rect.yMax());
    UiBrush brush;
    brush.Proto.Shape.x = float(UiMode::Glyph);
    float inv = 1.0f / ppu;
    for (const Layer& layer : layers) {
        brush.Proto.Color = layer.color;
        for (const TextGlyph& g : layout.Glyphs) {
            if (IsBlank(g.Codepoint)) continue;
            AtlasGlyph a = g.Run.empty()
                               ? m_Atlas.Get(FontLibrary::Glyph(font, g.Codepoint).Font, g.Codepoint, layer.outline)
                               : m_Atlas.GetRun(FontLibrary::Run(font, g.Run).Font, g.Run, layer.outline);
            if (a.empty()) continue;
            // The texture is announced before the quad is added, because the batch it opens starts
            // at the mesh's current index count.
            pUseTexture(a.Texture);
            // The glyph's pen point on the baseline, in the rectangle's space (y up).
            Vector2 pen = topLeft + Vector2(g.X, -g.Baseline) + layer.offset;
            Rect quad;
            if (pSnap) {
                // The pen is rounded in world space, where a unit is a pixel, and the bitmap's
                // whole-pixel offsets are added afterwards. The quad is therefore already in world
                // space and ToWorld carries nothing but the depth.
                Vector3 world = Vector3(pToWorld * Vector4(pen, 0, 1));
                float x = std::round(world.x) + float(a.OffsetX);
                float top = std::round(world.y) - float(a.OffsetY);
                brush.ToWorld = Matrix4(1.0f);
                brush.ToWorld[3][2] = world.z;
                quad = {x, top - float(a.Height), float(a.Width), float(a.Height)};
            } else {
                brush.ToWorld = pToWorld;
                float x = pen.x + float(a.OffsetX) * inv;
                float top = pen.y - float(a.OffsetY) * inv;
                quad = {x, top - float(a.Height) * inv, float(a.Width) * inv, float(a.Height) * inv};
            }
            brush.MapRect = quad;
            // Atlas rows run downwards while the quad's y runs up, so the rectangle starts at the
            // bitmap's bottom and has a negative height. With a top of 0.25 and a size of 0.125, v
            // goes from 0.375 at the quad's bottom to 0.25 at its top.
            brush.UvRect = {a.UvTopLeft.x, a.UvTopLeft.y + a.UvSize.y, a.UvSize.x, -a.UvSize.y};
            UiGeometry::AddRect(pMesh, brush, quad);
        }
    }
}

}  // namespace engine
