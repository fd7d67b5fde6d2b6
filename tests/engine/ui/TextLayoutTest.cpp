/*
 * Lays out short strings and checks where lines break, where glyphs land and how large the text
 * comes out. The break, run and alignment tests use FixedFont, whose constant metrics let the
 * expected numbers be worked out by hand. Wrapped lays a string out with it, and LineTexts turns
 * the resulting glyphs back into strings to compare. The last two tests use installed fonts, so
 * they check rules rather than exact positions, and skip themselves when no font is found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/FontLibrary.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TextMetrics.h"

using namespace engine;

namespace {

// Every character 10 pixels wide and spaces 5; ascent 8, descent 2, lines 12 apart.
class FixedFont : public GlyphSource {
public:
    float Advance(char32_t pCodepoint) override { return pCodepoint == U' ' ? 5 : 10; }
    float Ascent() override { return 8; }
    float Descent() override { return 2; }
    float LineHeight() override { return 12; }
};

std::string Utf8(char32_t c) { return engine::FontLibrary::ToUtf8(std::u32string_view(&c, 1)); }

// The text of each line without the spaces it ends with.
std::vector<std::string> LineTexts(const TextLayoutResult& pLayout) {
    std::vector<std::string> lines;
    for (const TextLine& line : pLayout.Lines) {
        std::string text;
        // First and Count index the one glyph array of the whole layout. Its glyphs stand in
        // screen order, so a right-to-left line comes out here with its last word first.
        for (size_t i = line.First; i < line.First + line.Count; ++i) {
            const TextGlyph& g = pLayout.Glyphs[i];
            // A glyph stands either for one code point or for a shaped run; with a run, only the
            // characters in Run count.
            if (g.Run.empty()) text += Utf8(g.Codepoint);
            for (char32_t c : g.Run) text += Utf8(c);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        lines.push_back(text);
    }
    return lines;
}

// A pWidth of 0 sets no limit: lines then end only at line feeds, even with pWrap on.
TextLayoutResult Wrapped(std::string_view pText, float pWidth, bool pWrap = true) {
    FixedFont font;
    TextLayoutOptions options;
    options.BoxWidth = pWidth;
    options.Wrap = pWrap;
    return TextLayout::Layout(pText, font, options);
}

bool StartsWithAny(const std::string& pLine, std::initializer_list<const char*> pPrefixes) {
    for (const char* p : pPrefixes)
        if (pLine.rfind(p, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(TextLayoutTest, LinesBreakAtSpacesHyphensAndBetweenHanCharacters) {
    // Widths follow from FixedFont. "aaa bbb" is 30 + 5 + 30 = 65 and fits in 75, while " ccc"
    // would make it 100. In the comma case "中文" would fit in 25, but the comma would then open the
    // next line, so 文 moves down with it. In the bracket case "中文「" is 30 wide and fits in 35, yet
    // the bracket goes down to stay with the character it opens.
    struct Case {
        const char* what;
        const char* text;
        float width;
        bool wrap;
        std::vector<std::string> lines;
    } cases[] = {
        {"at the last space that fits", "aaa bbb ccc", 75, true, {"aaa bbb", "ccc"}},
        {"spaces at a break hang", "aaa     bbb", 45, true, {"aaa", "bbb"}},
        {"a word longer than the line", "aaaaaaaaaa", 45, true, {"aaaa", "aaaa", "aa"}},
        {"after a hyphen", "well-known words", 60, true, {"well-", "known", "words"}},
        {"line feeds, empty lines kept", "one\n\ntwo", 0, true, {"one", "", "two"}},
        {"no wrapping", "aaa bbb ccc", 30, false, {"aaa bbb ccc"}},
        {"between any Han characters", "中文中文中文", 35, true, {"中文中", "文中文"}},
        {"no comma at a line start", "中文，中文", 25, true, {"中", "文，", "中文"}},
        {"no opening bracket at a line end", "中文「中」", 35, true, {"中文", "「中」"}},
        {"Latin next to Han", "OK中文", 35, true, {"OK中", "文"}},
        {"Hangul words break at spaces", "같은 색 공을", 45, true, {"같은 색", "공을"}},
        {"right-to-left words run from the right", "שלום עולם", 0, true, {"עולם שלום"}},
        {"left-to-right words keep their order inside", "שלום ABC 12", 0, true, {"ABC 12 שלום"}},
        {"right-to-left lines wrap in reading order", "אב גד הו", 55, true, {"גד אב", "הו"}},
    };
    for (const Case& c : cases) {
        TextLayoutResult layout = Wrapped(c.text, c.width, c.wrap);
        EXPECT_EQ(LineTexts(layout), c.lines) << c.what;
        // This holds only if Width leaves out hanging spaces: "aaa" with its five spaces would be
        // 55 in a line limited to 45.
        if (c.wrap && c.width > 0) {
            for (const TextLine& line : layout.Lines) EXPECT_LE(line.Width, c.width) << c.what;
        }
    }
}

TEST(TextLayoutTest, ShapedRunsStayWholeAndAdvanceAsOne) {
    TextLayoutResult layout = Wrapped("مرحبا بكم", 0);
    ASSERT_EQ(layout.Glyphs.size(), 3u) << "two runs and the space between them";
    EXPECT_EQ(layout.Glyphs[0].Run, U"بكم") << "the second word is on the left";
    EXPECT_EQ(layout.Glyphs[2].Run, U"مرحبا");
    EXPECT_FLOAT_EQ(layout.Glyphs[2].X, 35) << "30 for the left word, 5 for the space";
    // The word is 5 * 10 = 50 wide in a box of 35. A long Latin word is cut between letters, but
    // cutting here would break the joined shapes.
    EXPECT_EQ(Wrapped("مرحبا", 35).Lines.size(), 1u) << "a run wider than the line is not split";
}

TEST(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
    // "ab" is 20 wide, which leaves 80 of the 100: centring takes 40 of it, right alignment all.
    // One line counts as ascent plus descent, 8 + 2 = 10 high, not as the line height of 12, so
    // the middle top is (50 - 10) / 2 = 20 and the lower one 40.
    struct Case {
        TextAnchor anchor;
        float x, top;
    } cases[] = {
        {TextAnchor::UpperLeft, 0, 0},     {TextAnchor::UpperCenter, 40, 0},   {TextAnchor::UpperRight, 80, 0},
        {TextAnchor::MiddleLeft, 0, 20},   {TextAnchor::MiddleCenter, 40, 20}, {TextAnchor::LowerRight, 80, 40},
    };
    FixedFont font;
    for (const Case& c : cases) {
        TextLayoutOptions options;
        options.BoxWidth = 100;
        options.BoxHeight = 50;
        options.Alignment = c.anchor;
        TextLayoutResult layout = TextLayout::Layout("ab", font, options);
        ASSERT_EQ(layout.Lines.size(), 1u);
        EXPECT_FLOAT_EQ(layout.Lines[0].X, c.x) << int(c.anchor);
        EXPECT_FLOAT_EQ(layout.Lines[0].Top, c.top) << int(c.anchor);
        EXPECT_FLOAT_EQ(layout.Glyphs[1].X, c.x + 10) << int(c.anchor);
        EXPECT_FLOAT_EQ(layout.Glyphs[0].Baseline, c.top + 8) << int(c.anchor);
    }

    // Lines of a block are aligned one by one; spacing scales the distance between them.
    TextLayoutOptions options;
    options.BoxWidth = 100;
    options.Alignment = TextAnchor::UpperRight;
    options.LineSpacing = 1.5f;
    // "abcd" is 40 wide and starts at 60, "ab" is 20 wide and starts at 80. The second top is 12 *
    // 1.5 = 18, and the block ends 10 below it at 28, with no spacing after the last line.
    TextLayoutResult block = TextLayout::Layout("abcd\nab", font, options);
    ASSERT_EQ(block.Lines.size(), 2u);
    EXPECT_FLOAT_EQ(block.Lines[0].X, 60);
    EXPECT_FLOAT_EQ(block.Lines[1].X, 80);
    EXPECT_FLOAT_EQ(block.Lines[1].Top, 18);
    EXPECT_FLOAT_EQ(block.Size.y, 28);
}

TEST(TextLayoutTest, MalformedUtf8BecomesReplacementCharacters) {
    // Each byte that cannot be decoded gives its own U+FFFD, so two bad bytes give two.
    // Well-formed sequences of two and four bytes give a single code point.
    EXPECT_EQ(TextLayout::Decode("a\xC3\xA9"), U"a\u00E9");
    EXPECT_EQ(TextLayout::Decode("\xE4\xB8"), U"\uFFFD\uFFFD") << "cut short";
    EXPECT_EQ(TextLayout::Decode("\xC0\xAF"), U"\uFFFD\uFFFD") << "overlong";
    EXPECT_EQ(TextLayout::Decode("\xF0\x9F\x99\x82"), U"\U0001F642");
}

TEST(TextLayoutTest, RealFontWrapsLatinAndCjkInsideTheWidth) {
    if (!TextMetrics::FontAvailable()) GTEST_SKIP() << "no font found through fontconfig";
    struct Case {
        const char* what;
        const char* text;
        const char* font;
    } cases[] = {
        {"English", "Sort the balls so that every tube holds one colour, then tap Next to go on.", ""},
        {"Russian", "Разложи шары так, чтобы в каждой пробирке был один цвет.", ""},
        {"Chinese", "把同色的球放进同一根管子里，全部完成后点击下一关。", ""},
        {"Japanese", "同じ色のボールを一本の管に集めよう。全部そろえたら次へ。", "Noto Sans CJK JP"},
        {"Korean", "같은 색의 공을 하나의 관에 모두 모으면 다음 단계로 넘어갑니다.", "Noto Sans CJK KR"},
    };
    const float width = 220;
    for (const Case& c : cases) {
        TextLayoutOptions options;
        options.BoxWidth = width;
        TextLayoutResult layout = TextMetrics::Layout(c.text, c.font, 20, options, 1.5f);
        ASSERT_GE(layout.Lines.size(), 2u) << c.what;
        for (const TextLine& line : layout.Lines) EXPECT_LE(line.Width, width + 0.01f) << c.what;
        std::vector<std::string> lines = LineTexts(layout);
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_FALSE(StartsWithAny(lines[i], {"，", "。", "、", ",", "."})) << c.what << ": " << lines[i];
        // Unwrapped, the whole text is one line wider than the box.
        EXPECT_GT(TextMetrics::Measure(c.text, c.font, 20, 0, 1, 1.5f).x, width) << c.what;
        // Measuring with the same width has to wrap as Layout did, or the heights would differ by
        // whole lines.
        EXPECT_NEAR(TextMetrics::Measure(c.text, c.font, 20, width, 1, 1.5f).y, layout.Size.y, 1e-3f) << c.what;
    }
}

TEST(TextLayoutTest, CharactersTheFaceLacksComeFromAFallbackFont) {
    FontFace* primary = FontLibrary::Open("", 24);
    if (!primary) GTEST_SKIP() << "no font found through fontconfig";
    GlyphInfo latin = FontLibrary::Glyph(primary, U'A');
    EXPECT_EQ(latin.Font, primary);
    EXPECT_GT(latin.Advance, 0);
    GlyphInfo arabic = FontLibrary::Glyph(primary, U'\u0628');
    // Font tells which face supplied the glyph. If that is the primary one for this Arabic letter,
    // no fallback took part and there is nothing to check.
    if (arabic.Font == primary) GTEST_SKIP() << "no installed font has Arabic letters";
    EXPECT_NE(arabic.Font, nullptr);
    EXPECT_GT(arabic.Advance, 0);
}
