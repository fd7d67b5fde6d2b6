#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <string>
#include <vector>

#include "engine/ui/FontLibrary.h"

using namespace engine;

namespace {

// The coverage of a glyph as the rasteriser draws it, row by row.
std::vector<Uint32> Bitmap(TTF_Font* pFont, char32_t pCodepoint) {
    std::vector<Uint32> pixels;
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(pFont, Uint32(pCodepoint), SDL_Color{255, 255, 255, 255});
    if (!surface) return pixels;
    pixels.push_back(Uint32(surface->w));
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        pixels.insert(pixels.end(), row, row + surface->w);
    }
    SDL_FreeSurface(surface);
    return pixels;
}

}  // namespace

// The sizes of a face share one open font; whichever size was used last, each measures and
// draws exactly like that face opened on its own at its size.
TEST(FontLibraryTest, SizesShareOneOpenFontAndKeepTheirOwnMetrics) {
    std::string file;
    int index = 0;
    if (!FontLibrary::Resolve("", file, index)) GTEST_SKIP() << "no font found through fontconfig";
    FontFace* small = FontLibrary::Open("", 20);
    ASSERT_NE(small, nullptr);
    int files = FontLibrary::openFileCount();
    FontFace* large = FontLibrary::Open("", 48);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(small, large);
    EXPECT_EQ(FontLibrary::Open("", 48), large);
    EXPECT_EQ(FontLibrary::openFileCount(), files);
    EXPECT_EQ(FontLibrary::PixelSize(large), 48);

    TTF_Font* alone[2] = {TTF_OpenFontIndex(file.c_str(), 20, index), TTF_OpenFontIndex(file.c_str(), 48, index)};
    ASSERT_NE(alone[0], nullptr);
    ASSERT_NE(alone[1], nullptr);
    for (TTF_Font* f : alone) {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        TTF_SetFontKerning(f, 1);
    }
    FontFace* faces[2] = {small, large};
    const std::u32string run = U"AVAWAY 200";
    // Alternating sizes, so every step finds the shared font at the other size.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(FontLibrary::PixelSize(faces[i]));
            FontLibrary::Source source("", FontLibrary::PixelSize(faces[i]));
            EXPECT_EQ(source.Ascent(), float(TTF_FontAscent(alone[i])));
            EXPECT_EQ(source.Descent(), float(-TTF_FontDescent(alone[i])));
            EXPECT_EQ(source.LineHeight(), float(TTF_FontLineSkip(alone[i])));
            for (char32_t c : {U'g', U'W', U'7'}) {
                int minx, maxx, miny, maxy, advance;
                TTF_GlyphMetrics32(alone[i], Uint32(c), &minx, &maxx, &miny, &maxy, &advance);
                GlyphInfo g = FontLibrary::Glyph(faces[i], c);
                EXPECT_EQ(g.Font, faces[i]);
                EXPECT_EQ(g.Advance, float(advance));
                EXPECT_EQ(std::vector<int>({g.MinX, g.MaxX, g.MinY, g.MaxY}), std::vector<int>({minx, maxx, miny, maxy}));
                // Drawn after a glyph of the other size was measured.
                FontLibrary::Glyph(faces[1 - i], char32_t(c + round + 1));
                EXPECT_EQ(Bitmap(FontLibrary::Sized(faces[i]), c), Bitmap(alone[i], c));
            }
            int w = 0, h = 0;
            TTF_SizeUTF8(alone[i], FontLibrary::ToUtf8(run).c_str(), &w, &h);
            FontLibrary::Run(faces[1 - i], run + U"x");
            EXPECT_EQ(FontLibrary::Run(faces[i], run).Advance, float(w));
        }
    }
    for (TTF_Font* f : alone) TTF_CloseFont(f);
}

// Fonts started on the helper thread resolve and open as they do without it.
TEST(FontLibraryTest, PreloadedFontsMatchFontsStartedOnDemand) {
    std::string file, preloadedFile;
    int index = 0, preloadedIndex = -1;
    if (!FontLibrary::Resolve("", file, index)) GTEST_SKIP() << "no font found through fontconfig";
    float advance = FontLibrary::Glyph(FontLibrary::Open("", 24), U'A').Advance;
    FontLibrary::Shutdown();

    FontLibrary::Preload();
    FontLibrary::Preload();
    EXPECT_TRUE(FontLibrary::Resolve("", preloadedFile, preloadedIndex));
    EXPECT_EQ(preloadedFile, file);
    EXPECT_EQ(preloadedIndex, index);
    FontFace* face = FontLibrary::Open("", 24);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(FontLibrary::Glyph(face, U'A').Advance, advance);
    // Once fonts are in use there is nothing left to preload.
    FontLibrary::Preload();
    EXPECT_EQ(FontLibrary::Open("", 24), face);
}

// A second preload while the first one's helper thread runs does nothing and touches nothing the
// helper writes (the thread-sanitizer run checks the second half; the race it looks for shows
// only now and then, hence the rounds).
TEST(FontLibraryTest, PreloadAgainWhileItRunsIsHarmless) {
    std::string file, again;
    int index = 0, againIndex = -1;
    if (!FontLibrary::Resolve("", file, index)) GTEST_SKIP() << "no font found through fontconfig";
    for (int round = 0; round < 20; ++round) {
        FontLibrary::Shutdown();
        FontLibrary::Preload();
        FontLibrary::Preload();
        FontLibrary::Preload();
        ASSERT_TRUE(FontLibrary::Resolve("", again, againIndex));
        EXPECT_EQ(again, file);
        EXPECT_EQ(againIndex, index);
    }
}
