#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/ui/GlyphSource.h"
#include "engine/ui/Text.h"

namespace engine {

// A character placed by layout: its pen position from the box's top-left corner (x right,
// baseline y down). Letters of scripts that need shaping come as one glyph per run of them:
// Run holds the run's characters (in logical order) and Codepoint its first one.
struct TextGlyph {
    char32_t Codepoint = 0;
    float X = 0;
    float Baseline = 0;
    std::u32string Run;
};

// A line of laid-out text: its glyphs (Glyphs[First .. First + Count)) and its extent without
// the spaces it ends with.
struct TextLine {
    size_t First = 0;
    size_t Count = 0;
    float X = 0;
    float Top = 0;
    float Width = 0;
};

struct TextLayoutResult {
    std::vector<TextGlyph> Glyphs;
    std::vector<TextLine> Lines;
    // Widest line and height of the block of lines.
    Vector2 Size{0, 0};
};

struct TextLayoutOptions {
    // The box the text is aligned in (and wrapped at, when Wrap is on and the width is positive).
    float BoxWidth = 0;
    float BoxHeight = 0;
    bool Wrap = true;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    float LineSpacing = 1;
};

// Breaks text into lines and places its characters. Lines end at line feeds and, when
// wrapping, before a word that would run past the box: after spaces and hyphens, or between
// any two Chinese or Japanese characters except before closing and after opening
// punctuation. A word longer than the whole width is broken between letters. Runs of
// letters that need shaping (Arabic, Hebrew, Indic and South-East Asian scripts) stay whole;
// in a paragraph that starts right-to-left, each line's words are placed right to left while
// runs of left-to-right letters and digits inside it keep their order.
class TextLayout {
public:
    static TextLayoutResult Layout(std::string_view pUtf8, GlyphSource& pFont, const TextLayoutOptions& pOptions);
    // UTF-8 to code points; malformed bytes become U+FFFD.
    static std::u32string Decode(std::string_view pUtf8);
    // Characters that lines may break before and after without a space (Han, kana, CJK
    // punctuation and full-width forms).
    static bool IsCjkBreakable(char32_t pCodepoint);
    // Letters drawn as shaped runs, and those of them written right to left.
    static bool NeedsShaping(char32_t pCodepoint);
    static bool IsRightToLeft(char32_t pCodepoint);
};

}  // namespace engine
