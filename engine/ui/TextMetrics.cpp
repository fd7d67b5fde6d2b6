/*
 * Measures and lays out text by running TextLayout in pixels and handing the result back in UI
 * units. The string overload of Layout does the work: it scales the box up, opens the font at the
 * matching pixel size and divides glyphs, lines and total size by the scale again. Measure calls
 * it and keeps the size, the two Preferred methods go through Measure, and the Text overload fills
 * the options from the component.
 */
#include "engine/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// NaN, infinity, negatives, zero and anything up to 0.01 become 1, so the division by the scale in
// Layout stays finite.
float SafeScale(float pPixelsPerUnit) {
    return std::isfinite(pPixelsPerUnit) && pPixelsPerUnit > 0.01f ? pPixelsPerUnit : 1.0f;
}

Vector2 RectSize(const Text& pText) {
    RectTransform* rt = pText.rectTransform();
    return rt ? Vector2(rt->rect().width, rt->rect().height) : Vector2(0, 0);
}

}  // namespace

// Rounds to the nearest pixel: size 15 at scale 1.5 is 22.5 and gives 23. A size of 0 gives 2, and
// 400 at scale 2 stops at 512.
int TextMetrics::PixelSize(int pFontSize, float pPixelsPerUnit) {
    return std::clamp(int(std::lround(float(pFontSize) * SafeScale(pPixelsPerUnit))), 2, 512);
}

TextLayoutResult TextMetrics::Layout(std::string_view pText, const std::string& pFont, int pFontSize,
                                     const TextLayoutOptions& pOptions, float pPixelsPerUnit) {
    float scale = SafeScale(pPixelsPerUnit);
    int pixels = PixelSize(pFontSize, scale);
    FontLibrary::Source source(pFont, pixels);
    TextLayoutOptions options = pOptions;
    options.BoxWidth *= scale;
    options.BoxHeight *= scale;
    TextLayoutResult result = TextLayout::Layout(pText, source, options);
    float inverse = 1.0f / scale;
    for (TextGlyph& g : result.Glyphs) {
        g.X *= inverse;
        g.Baseline *= inverse;
    }
    for (TextLine& l : result.Lines) {
        l.X *= inverse;
        l.Top *= inverse;
        l.Width *= inverse;
    }
    result.Size *= inverse;
    return result;
}

TextLayoutResult TextMetrics::Layout(const Text& pText, float pPixelsPerUnit) {
    Vector2 box = RectSize(pText);
    TextLayoutOptions options;
    options.BoxWidth = box.x;
    options.BoxHeight = box.y;
    options.Wrap = pText.wrap();
    options.Alignment = pText.alignment();
    options.LineSpacing = pText.lineSpacing();
    return Layout(pText.text(), pText.font(), pText.fontSize(), options, pPixelsPerUnit);
}

Vector2 TextMetrics::Measure(std::string_view pText, const std::string& pFont, int pFontSize, float pMaxWidth,
                             float pLineSpacing, float pPixelsPerUnit) {
    TextLayoutOptions options;
    options.BoxWidth = std::max(0.0f, pMaxWidth);
    options.Wrap = pMaxWidth > 0;
    options.LineSpacing = pLineSpacing;
    return Layout(pText, pFont, pFontSize, options, pPixelsPerUnit).Size;
}

float TextMetrics::PreferredWidth(const Text& pText, float pPixelsPerUnit) {
    return Measure(pText.text(), pText.font(), pText.fontSize(), 0, pText.lineSpacing(), pPixelsPerUnit).x;
}

// A wrapping text with no RectTransform or a zero-wide one gets its unwrapped height, because
// Measure wraps at positive widths only.
float TextMetrics::PreferredHeight(const Text& pText, float pPixelsPerUnit) {
    float width = pText.wrap() ? RectSize(pText).x : 0;
    return Measure(pText.text(), pText.font(), pText.fontSize(), width, pText.lineSpacing(), pPixelsPerUnit).y;
}

bool TextMetrics::FontAvailable() { return FontLibrary::Open("", 16) != nullptr; }

void TextMetrics::SetLanguage(SystemLanguage pLanguage) { FontLibrary::SetLanguage(pLanguage); }

}  // namespace engine
