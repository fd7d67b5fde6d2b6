/*
 * Breaks a UTF-8 text into lines of positioned glyphs. Layout decodes the bytes, splits them into
 * paragraphs at line feeds, cuts each paragraph into items measured by the glyph source, and fills
 * lines greedily up to the box width. Lines are emitted with x starting at 0, and a last pass
 * shifts them by the alignment once the total height is known. The items and the reading direction
 * are shared by the two lambdas, so a paragraph's lines must be emitted before the next paragraph
 * replaces them.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0; }

// Characters a line must not start with: closing brackets, stops, small kana, prolonged sound mark.
bool NoLineStart(char32_t c) {
    static constexpr std::u32string_view kChars =
        U")]}>,.!?:;%\u00BB\u2019\u201D\u2026\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019"
        U"\u301F\u30FB\u30FC\u309D\u309E\u30FD\u30FE\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087"
        U"\u308E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\uFF01\uFF09\uFF0C"
        U"\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF60\uFF5E";
    return kChars.find(c) != std::u32string_view::npos;
}

// Characters a line must not end with: opening brackets and quotes.
bool NoLineEnd(char32_t c) {
    static constexpr std::u32string_view kChars =
        U"([{<\u00AB\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D\uFF08\uFF3B\uFF5B\uFF5F";
    return kChars.find(c) != std::u32string_view::npos;
}

// Whether a line may break between pPrev and pNext.
bool CanBreakBetween(char32_t pPrev, char32_t pNext) {
    // Spaces stay with the line before them, so a break falls after the last space of a gap.
    if (IsSpace(pNext)) return false;
    if (IsSpace(pPrev)) return true;
    // Must come before the CJK rule, which would otherwise allow a break in front of a closing
    // bracket.
    if (NoLineStart(pNext) || NoLineEnd(pPrev)) return false;
    if (TextLayout::IsCjkBreakable(pPrev) || TextLayout::IsCjkBreakable(pNext)) return true;
    return pPrev == U'-' || pPrev == 0x2010 || pPrev == 0x2013 || pPrev == 0x2014 || pPrev == U'/';
}

}  // namespace

bool TextLayout::IsCjkBreakable(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF) ||   // radicals
           (c >= 0x3000 && c <= 0x303F) ||   // CJK punctuation
           (c >= 0x3040 && c <= 0x30FF) ||   // hiragana, katakana
           (c >= 0x3100 && c <= 0x31FF) ||   // bopomofo, katakana extensions
           (c >= 0x3400 && c <= 0x4DBF) ||   // Han extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||   // Han
           (c >= 0xF900 && c <= 0xFAFF) ||   // Han compatibility
           (c >= 0xFF00 && c <= 0xFF60) ||   // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);   // Han supplementary planes
}

std::u32string TextLayout::Decode(std::string_view pUtf8) {
    std::u32string out;
    out.reserve(pUtf8.size());
    size_t i = 0, n = pUtf8.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(pUtf8[i]);
        // The lead byte tells how many bytes follow; -1 marks a stray continuation byte or an
        // invalid lead.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The length test keeps the loop below from reading past the end when the last character
        // is cut off.
        bool ok = extra >= 0 && i + size_t(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            auto c = static_cast<unsigned char>(pUtf8[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values past the
        // Unicode range. ok is tested first because extra may be -1, which must not index kMin.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Skipping a single byte lets decoding resume at the next possible lead; E3 81 cut off
            // at the end gives two replacement characters.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

bool TextLayout::NeedsShaping(char32_t c) {
    // Includes all right-to-left characters, so they reach the layout as runs and not one by one.
    return IsRightToLeft(c) || (c >= 0x0900 && c <= 0x0DFF) ||  // Indic scripts
           (c >= 0x0E00 && c <= 0x0FFF) ||                        // Thai, Lao, Tibetan
           (c >= 0x1000 && c <= 0x109F) ||                        // Myanmar
           (c >= 0x1780 && c <= 0x17FF);                          // Khmer
}

bool TextLayout::IsRightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

namespace {

// One unit of layout: a character, or a run of characters shaped together.
struct Item {
    // The characters the break rules see at the item's two ends; equal for a lone character.
    char32_t first;
    char32_t last;
    float advance;
    // Empty for a character measured by itself, which KeepsLeftToRight relies on.
    std::u32string run;
};

// Combining marks and zero-width joiners do not start a run, but must not cut one in two.
bool IsJoiner(char32_t c) { return (c >= 0x0300 && c <= 0x036F) || c == 0x200C || c == 0x200D; }

// Whether a paragraph reads right to left: its first letter decides.
bool StartsRightToLeft(std::u32string_view pText) {
    for (char32_t c : pText) {
        if (TextLayout::IsRightToLeft(c)) return true;
        // Digits and ASCII signs decide nothing, so a paragraph beginning with "12." takes its
        // direction from the first letter after them.
        bool letter = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c >= 0xC0;
        bool punctuation = (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF20);
        if (letter && !punctuation) return false;
    }
    return false;
}

// Letters and digits that keep left-to-right order inside a right-to-left line.
bool KeepsLeftToRight(const Item& pItem) {
    char32_t c = pItem.first;
    if (!pItem.run.empty() || IsSpace(c) || TextLayout::IsRightToLeft(c)) return false;
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c >= 0xC0;
}

// The visual order of a right-to-left line's items: blocks of left-to-right words and digits
// (with the spaces between them) keep their inner order, everything else is reversed.
std::vector<size_t> RightToLeftOrder(const std::vector<Item>& pItems, size_t pFrom, size_t pTo) {
    std::vector<bool> ltr(pTo - pFrom);
    for (size_t i = pFrom; i < pTo; ++i) ltr[i - pFrom] = KeepsLeftToRight(pItems[i]);
    for (size_t i = pFrom; i < pTo; ++i) {
        // Spaces join a left-to-right block only when it continues on their other side, so two
        // Latin words keep their order while a space next to right-to-left text is reversed with
        // it.
        if (!IsSpace(pItems[i].first) || i == pFrom || !ltr[i - 1 - pFrom]) continue;
        size_t j = i;
        while (j < pTo && IsSpace(pItems[j].first)) ++j;
        if (j < pTo && ltr[j - pFrom])
            for (size_t k = i; k < j; ++k) ltr[k - pFrom] = true;
        // Goes to the gap's last space, so the loop's increment reaches the item after it.
        i = j - 1;
    }
    std::vector<std::pair<size_t, size_t>> blocks;
    for (size_t i = pFrom; i < pTo; ++i) {
        bool joins = i > pFrom && ltr[i - pFrom] && ltr[i - 1 - pFrom];
        if (joins)
            blocks.back().second = i + 1;
        else
            blocks.emplace_back(i, i + 1);
    }
    std::vector<size_t> order;
    // Blocks are taken last to first, each read forwards: with A and B right-to-left, the items A
    // 1 2 B come out as B 1 2 A.
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
        for (size_t i = b->first; i < b->second; ++i) order.push_back(i);
    return order;
}

}  // namespace

TextLayoutResult TextLayout::Layout(std::string_view pUtf8, GlyphSource& pFont, const TextLayoutOptions& pOptions) {
    TextLayoutResult result;
    std::u32string text = Decode(pUtf8);
    // A limit of -1 means lines are never wrapped.
    float limit = pOptions.Wrap && pOptions.BoxWidth > 0 ? pOptions.BoxWidth : -1;
    float ascent = pFont.Ascent(), descent = pFont.Descent();
    float step = pFont.LineHeight() * (pOptions.LineSpacing > 0 ? pOptions.LineSpacing : 1);

    std::vector<Item> items;
    bool rightToLeft = false;
    // Appends the items from pFrom up to pTo as one line. An empty range still adds a line, so
    // blank lines keep their height.
    auto emitLine = [&](size_t pFrom, size_t pTo) {
        TextLine line;
        line.First = result.Glyphs.size();
        line.Top = float(result.Lines.size()) * step;
        // Spaces a line ends with hang past its width.
        size_t visible = pTo;
        while (visible > pFrom && IsSpace(items[visible - 1].first)) --visible;
        std::vector<size_t> order;
        if (rightToLeft) {
            order = RightToLeftOrder(items, pFrom, visible);
        } else {
            for (size_t i = pFrom; i < visible; ++i) order.push_back(i);
        }
        for (size_t i = visible; i < pTo; ++i) order.push_back(i);
        float x = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            const Item& it = items[order[k]];
            result.Glyphs.push_back({it.first, x, line.Top + ascent, it.run});
            x += it.advance;
            // Visible items come first in the order, so the width stops growing at the trailing
            // spaces and these do not shift the alignment.
            if (order[k] < visible) line.Width = x;
        }
        line.Count = result.Glyphs.size() - line.First;
        result.Lines.push_back(line);
    };
    auto layoutParagraph = [&](std::u32string_view pText) {
        items.clear();
        rightToLeft = StartsRightToLeft(pText);
        for (size_t i = 0; i < pText.size();) {
            char32_t c = pText[i];
            if (NeedsShaping(c)) {
                // A run is measured as a whole, since shaping can make its width differ from the
                // sum of its characters. Being one item, it cannot be broken across lines.
                size_t j = i + 1;
                while (j < pText.size() && (NeedsShaping(pText[j]) || IsJoiner(pText[j]))) ++j;
                std::u32string run(pText.substr(i, j - i));
                items.push_back({c, pText[j - 1], pFont.RunAdvance(run), run});
                i = j;
            } else {
                items.push_back({c, c, pFont.Advance(c), {}});
                ++i;
            }
        }
        if (items.empty()) {
            emitLine(0, 0);
            return;
        }
        size_t start = 0;
        while (start < items.size()) {
            float x = 0;
            size_t end = items.size();
            size_t lastBreak = start;
            for (size_t i = start; i < items.size(); ++i) {
                if (i > start && CanBreakBetween(items[i - 1].last, items[i].first)) lastBreak = i;
                float right = x + items[i].advance;
                // Spaces never force a break, and i > start gives each line at least one item, so
                // the loop moves on even when an item is wider than the box.
                if (limit > 0 && i > start && !IsSpace(items[i].first) && right > limit + 0.01f) {
                    // Without an allowed break the line is cut before the item that does not fit:
                    // "abcdef" with advances of 10 and a limit of 35 is cut after "abc".
                    end = lastBreak > start ? lastBreak : i;
                    break;
                }
                x = right;
            }
            emitLine(start, end);
            start = end;
        }
    };
    // Paragraphs end at line feeds; other control characters are dropped, tabs become spaces.
    std::u32string paragraph;
    for (char32_t c : text) {
        if (c == U'\n') {
            layoutParagraph(paragraph);
            paragraph.clear();
        } else if (c == U'\t') {
            paragraph.push_back(U' ');
        } else if (c >= 0x20) {
            paragraph.push_back(c);
        }
    }
    // The text after the last line feed is laid out even when empty: "a\n" gives two lines, and an
    // empty text one. The count below is thus at least 1, and count - 1 cannot wrap around.
    layoutParagraph(paragraph);

    size_t count = result.Lines.size();
    float width = 0;
    for (const TextLine& line : result.Lines) width = std::max(width, line.Width);
    // Line spacing counts only between lines: three lines with a step of 20, ascent 12 and descent
    // 4 are 56 high.
    float height = float(count - 1) * step + ascent + descent;
    result.Size = {width, height};

    Vector2 f = AnchorFractions(pOptions.Alignment);
    // A text taller than the box gets a negative shift, so with middle or lower alignment it
    // starts above the box's top.
    float dy = (pOptions.BoxHeight - height) * f.y;
    for (TextLine& line : result.Lines) {
        line.X = (pOptions.BoxWidth - line.Width) * f.x;
        line.Top += dy;
        for (size_t i = line.First; i < line.First + line.Count; ++i) {
            // Glyph positions were relative to an unaligned line until here, so they need the same
            // shift as their line.
            result.Glyphs[i].X += line.X;
            result.Glyphs[i].Baseline += dy;
        }
    }
    return result;
}

}  // namespace engine
