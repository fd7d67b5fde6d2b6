#pragma once
#include <string>

#include "engine/platform/Application.h"
#include "engine/ui/TextLayout.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One face of a font file at one pixel size, as FontLibrary::Open gives it out. The sizes of a
// face share one open rasteriser font (the file is read and parsed once), which FontLibrary
// sets to the size of the face in use. Kept until FontLibrary::Shutdown.
struct FontFace;

// Size and placement of one glyph at one pixel size, as the font rasteriser reports them.
struct GlyphInfo {
    // The font that draws the character: the requested one, or a fallback that has it.
    FontFace* Font = nullptr;
    float Advance = 0;
    int MinX = 0;
    int MaxX = 0;
    int MinY = 0;
    int MaxY = 0;
    // Distance from the top of the font's line to its baseline (the glyph bitmap's origin).
    int Ascent = 0;
};

// Fonts by name, found through fontconfig, CPU only (usable headless). What a fontconfig lookup
// gave is remembered in the data folder ("fontfaces.json") and taken on later starts while the
// file is there with the same size and time, so fontconfig starts only when a lookup or a
// character's fallback needs it. Font names:
// "" or "sans" is the default face (Noto Sans CJK, in the regional variant of the language
// set with SetLanguage), "bold" its bold weight; a name ending in .ttf, .otf or .ttc is a
// file (relative to the assets folder unless absolute, ":N" after it picks the face in a
// collection); anything else is a fontconfig pattern such as "DejaVu Sans:bold". Characters
// a font lacks are drawn from a fallback fontconfig finds for them. Main thread only.
class FontLibrary {
public:
    // Starts the font rasteriser; false (with one log line) when it can't run.
    static bool Init();
    // Starts the rasteriser and finds the default face: the remembered one at once, else
    // through fontconfig on a helper thread, so the first text drawn finds it ready; the first
    // call here that needs it waits for it. Does nothing once fonts are in use.
    static void Preload();
    // Closes every font and stops the rasteriser.
    static void Shutdown();

    // Picks the regional form of Han characters for the default faces: Chinese simplified
    // or traditional, Japanese or Korean (simplified Chinese for every other language).
    // Until it is called, the system language decides.
    static void SetLanguage(SystemLanguage pLanguage);
    static SystemLanguage language();

    // The font file and face index a name stands for; false when nothing matches.
    static bool Resolve(const std::string& pName, std::string& pFile, int& pIndex);
    // The named font at a pixel size (kept); null when it can't be opened.
    static FontFace* Open(const std::string& pName, int pPixelSize);
    // Metrics of a character in a font from Open, taken from a fallback font when that one
    // lacks it (cached). A character no font has gets the font's missing-glyph box.
    static GlyphInfo Glyph(FontFace* pFont, char32_t pCodepoint);
    // True when the font or a fallback draws the character, false when it would show as the
    // missing-glyph box.
    static bool HasGlyph(FontFace* pFont, char32_t pCodepoint);
    // The font that shapes a run of letters (the one having its first letter) and the run's
    // advance as shaped (cached). Only Font and Advance are filled.
    static GlyphInfo Run(FontFace* pFont, const std::u32string& pRun);
    // Sets the writing direction and script of the run starting with pFirst on pFont, so the
    // shaper joins and orders its letters; call before measuring or drawing the run's text.
    static void PrepareShaping(FontFace* pFont, char32_t pFirst);
    // The rasteriser font of a face, set to the face's pixel size. It stays at that size until
    // another size of the same face is used, so call this again before each use.
    static TTF_Font* Sized(FontFace* pFont);
    // The pixel size of a face; 0 for null.
    static int PixelSize(const FontFace* pFont);
    // True once fontconfig was started for a lookup (it stays up until the process ends).
    static bool fontconfigStarted();
    // How many font files (faces of a collection counted apart) are open, whatever their sizes.
    static int openFileCount();
    // The ISO 15924 script tag of a letter of a script that needs shaping ("Arab", "Deva", ...).
    static const char* ScriptTag(char32_t pCodepoint);
    // UTF-32 text as UTF-8, the form the rasteriser takes.
    static std::string ToUtf8(std::u32string_view pText);

    // Layout metrics of the named font at a pixel size; estimates when no font can be opened.
    class Source : public GlyphSource {
    public:
        Source(std::string pName, int pPixelSize);
        float Advance(char32_t pCodepoint) override;
        float RunAdvance(std::u32string_view pRun) override;
        float Ascent() override { return m_Ascent; }
        float Descent() override { return m_Descent; }
        float LineHeight() override { return m_LineHeight; }
        // False when no font could be opened and the metrics are estimates.
        bool real() const { return m_Real; }

        // The font opened for the name and size; null when there is none.
        FontFace* font() const { return m_Font; }

    private:
        FontFace* m_Font = nullptr;
        int m_Size;
        bool m_Real;
        float m_Ascent = 0, m_Descent = 0, m_LineHeight = 0;
    };
};

}  // namespace engine
