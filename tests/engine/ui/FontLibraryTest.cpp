#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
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

// An empty data folder for one test, so what earlier runs remembered about fonts plays no part.
struct ScopedDataFolder {
    std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                 ("ballsort_fonts_" + std::to_string(::getpid()) + "_" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ScopedDataFolder() {
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
        Files::SetPersistentDataPath(Path.string());
    }
    ~ScopedDataFolder() {
        FontLibrary::Shutdown();
        Files::SetPersistentDataPath("");
        std::filesystem::remove_all(Path);
    }
    std::string Remembered() const { return (Path / "fontfaces.json").string(); }
};

std::string ReadText(const std::string& pPath) {
    std::ifstream in(pPath);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A remembered lookup of pPattern to pFile as the library writes it, with pFile's own stamp
// (or the one given).
std::string RememberedEntry(const std::string& pPattern, const std::string& pFile, int pIndex, long long pSizeDelta = 0) {
    struct stat st {};
    ::stat(pFile.c_str(), &st);
    long long time = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
    return "{\"" + pPattern + "\": {\"file\": \"" + pFile + "\", \"index\": " + std::to_string(pIndex) +
           ", \"size\": " + std::to_string(static_cast<long long>(st.st_size) + pSizeDelta) +
           ", \"time\": " + std::to_string(time) + "}}";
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
    ScopedDataFolder folder;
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
    ScopedDataFolder folder;
    std::string file, again;
    int index = 0, againIndex = -1;
    if (!FontLibrary::Resolve("", file, index)) GTEST_SKIP() << "no font found through fontconfig";
    for (int round = 0; round < 20; ++round) {
        FontLibrary::Shutdown();
        // Nothing remembered, so every round looks the face up on the helper thread.
        std::filesystem::remove(folder.Remembered());
        FontLibrary::Preload();
        FontLibrary::Preload();
        FontLibrary::Preload();
        ASSERT_TRUE(FontLibrary::Resolve("", again, againIndex));
        EXPECT_EQ(again, file);
        EXPECT_EQ(againIndex, index);
    }
}

// A face found through fontconfig is remembered in the data folder and taken from there on the
// next start while its file is unchanged; a remembered entry that is stale, broken or names a
// file that does not open is looked up again and written anew.
TEST(FontLibraryTest, RememberedFacesAreTakenOnlyWhileTheirFileIsUnchanged) {
    ScopedDataFolder folder;
    FontLibrary::SetLanguage(SystemLanguage::English);
    const std::string pattern = "Noto Sans CJK SC";
    std::string file;
    int index = 0;
    if (!FontLibrary::Resolve("", file, index)) GTEST_SKIP() << "no font found through fontconfig";
    const float advance = FontLibrary::Glyph(FontLibrary::Open("", 24), U'A').Advance;
    ASSERT_NE(ReadText(folder.Remembered()).find(file), std::string::npos) << "the lookup is remembered";

    // The same file under another name: taking it shows the remembered entry was used.
    const std::string alias = (folder.Path / "alias.ttc").string();
    std::filesystem::create_symlink(file, alias);
    const std::string notAFont = (folder.Path / "notafont.ttf").string();
    std::ofstream(notAFont) << "not a font";
    struct Case {
        const char* Name;
        std::string Contents;
        std::string Expected;
    };
    const Case cases[] = {
        {"unchanged", RememberedEntry(pattern, alias, index), alias},
        {"size changed", RememberedEntry(pattern, alias, index, 1), file},
        {"file gone", RememberedEntry(pattern, (folder.Path / "gone.ttc").string(), index), file},
        {"not JSON", "{\"Noto Sans CJK SC\": {\"file\": ", file},
        {"wrong types", "{\"Noto Sans CJK SC\": {\"file\": 5, \"index\": \"2\"}}", file},
        {"not a font", RememberedEntry(pattern, notAFont, 0), file},
    };
    for (const Case& c : cases) {
        FontLibrary::Shutdown();
        std::ofstream(folder.Remembered(), std::ios::trunc) << c.Contents;
        FontFace* face = FontLibrary::Open("", 24);
        ASSERT_NE(face, nullptr) << c.Name;
        EXPECT_EQ(FontLibrary::Glyph(face, U'A').Advance, advance) << c.Name;
        std::string resolved;
        int resolvedIndex = -1;
        EXPECT_TRUE(FontLibrary::Resolve("", resolved, resolvedIndex)) << c.Name;
        EXPECT_EQ(resolved, c.Expected) << c.Name;
        EXPECT_EQ(resolvedIndex, index) << c.Name;
        if (c.Expected == file) {
            EXPECT_NE(ReadText(folder.Remembered()).find("\"file\": \"" + file + "\""), std::string::npos)
                << c.Name << ": the fresh lookup is written back";
        }
    }
}

// With the default face remembered, a start reaches its first text without fontconfig (and
// without the helper thread); the first character the face lacks starts it for the fallback.
// fontconfig stays up once started, so this runs in a process of its own (as every test here).
TEST(FontLibraryTest, RememberedDefaultFaceNeedsNoFontconfigUntilAFallbackIs) {
    ScopedDataFolder folder;
    FontLibrary::SetLanguage(SystemLanguage::English);
    std::string some;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".ttf" || ext == ".otf" || ext == ".ttc")) {
            some = it->path().string();
            break;
        }
    }
    if (some.empty()) GTEST_SKIP() << "no font file under /usr/share/fonts";
    ASSERT_FALSE(FontLibrary::fontconfigStarted());
    std::ofstream(folder.Remembered()) << RememberedEntry("Noto Sans CJK SC", some, 0);

    FontLibrary::Preload();
    FontFace* face = FontLibrary::Open("", 24);
    ASSERT_NE(face, nullptr);
    EXPECT_GT(FontLibrary::Glyph(face, U'A').Advance, 0);
    std::string file;
    int index = -1;
    ASSERT_TRUE(FontLibrary::Resolve("", file, index));
    EXPECT_EQ(file, some);
    EXPECT_FALSE(FontLibrary::fontconfigStarted());

    // A private-use character no text of ours has: the face lacks it, so a fallback is sought.
    FontLibrary::Glyph(face, char32_t(0x10FFFD));
    EXPECT_TRUE(FontLibrary::fontconfigStarted());
}
