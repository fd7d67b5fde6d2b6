#include "engine/ui/FontLibrary.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// One face of a font file, opened once and shared by all its sizes; null font when it can't
// be opened.
struct SharedFont {
    TTF_Font* font = nullptr;
    // The pixel size the font is set to now.
    int size = 0;
};

}  // namespace

// A face of a font file at one size: the shared open font, the size to set it to and the
// line metrics at that size (read once, so measuring needs no size change).
struct FontFace {
    SharedFont* shared;
    int size;
    int ascent = 0, descent = 0, lineSkip = 0;
};

namespace {

struct FontKey {
    std::string file;
    int index;
    int size;
    bool operator<(const FontKey& o) const { return std::tie(file, index, size) < std::tie(o.file, o.index, o.size); }
};

struct GlyphKey {
    FontFace* font;
    char32_t codepoint;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        return std::hash<const void*>()(k.font) ^ (size_t(k.codepoint) * 0x9E3779B97F4A7C15ull);
    }
};

struct FontState {
    bool tried = false;
    bool ready = false;
    // fontconfig was started, so it is to be stopped at exit.
    bool fontconfigStarted = false;
    // fontconfig was asked to start and could not.
    bool fontconfigFailed = false;
    // The lookups remembered from earlier runs were read from the data folder.
    bool rememberedRead = false;
    // fontconfig pattern -> the file, face index, size and time it gave, as kept in the data
    // folder, so a later start finds its faces without starting fontconfig at all.
    nlohmann::json remembered = nlohmann::json::object();
    bool exitStepRegistered = false;
    // Set by SetLanguage; until then the system language decides.
    bool languageSet = false;
    SystemLanguage language = SystemLanguage::Unknown;
    // The language the resolved names were looked up for.
    SystemLanguage resolvedFor = SystemLanguage::Unknown;
    // The helper thread of Preload while it may still run.
    std::thread preload;
    std::map<std::pair<std::string, int>, std::unique_ptr<SharedFont>> files;
    // Faces by file, index and size; null when the file can't be opened.
    std::map<FontKey, std::unique_ptr<FontFace>> faces;
    std::map<std::pair<std::string, int>, FontFace*> byName;
    std::map<std::string, std::pair<std::string, int>> resolved;
    // Names whose file came from the remembered lookups rather than from fontconfig.
    std::unordered_set<std::string> resolvedFromMemory;
    // Fallback file and index per character; an empty file when no font has it.
    std::unordered_map<char32_t, std::pair<std::string, int>> fallbacks;
    std::unordered_map<GlyphKey, GlyphInfo, GlyphKeyHash> glyphs;
    std::map<std::pair<FontFace*, std::u32string>, GlyphInfo> runs;
    std::unordered_set<std::string> reported;
};

// Kept for the whole run: open fonts stay valid until the process ends.
FontState& State() {
    static FontState* state = new FontState;
    return *state;
}

// Every call that touches the fonts' state from the main thread comes here first.
void WaitForPreload() {
    FontState& s = State();
    if (s.preload.joinable()) s.preload.join();
}

// At exit: the helper thread is done before fontconfig is freed, so leak checkers see only
// real leaks.
void AtExit() {
    WaitForPreload();
    FontState& s = State();
    if (s.fontconfigStarted) FcFini();
    s.fontconfigStarted = false;
}

// Main thread only (Preload calls it before starting its thread).
void RegisterExitStep() {
    FontState& s = State();
    if (s.exitStepRegistered) return;
    s.exitStepRegistered = true;
    std::atexit(AtExit);
}

void ReportOnce(const std::string& pLine) {
    if (State().reported.insert(pLine).second) Log::Warning(pLine);
}

const char* RegionalFamily(SystemLanguage pLanguage) {
    switch (pLanguage) {
        case SystemLanguage::ChineseTraditional: return "Noto Sans CJK TC";
        case SystemLanguage::Japanese: return "Noto Sans CJK JP";
        case SystemLanguage::Korean: return "Noto Sans CJK KR";
        default: return "Noto Sans CJK SC";
    }
}

// Starting fontconfig reads its whole configuration and cache files (heap, mapped files and a
// parser library's pages), so it starts only when a lookup really needs it.
bool StartFontconfig() {
    FontState& s = State();
    if (s.fontconfigStarted) return true;
    if (s.fontconfigFailed) return false;
    if (!FcInit()) {
        s.fontconfigFailed = true;
        Log::Warning("fonts: fontconfig does not start; fonts are not looked up");
        return false;
    }
    s.fontconfigStarted = true;
    RegisterExitStep();
    return true;
}

std::string RememberedPath() { return Files::PersistentDataPath() + "/fontfaces.json"; }

// Size and modification time of a file as the lookups remember it; false when it is gone.
bool FileStamp(const std::string& pFile, long long& pSize, long long& pTime) {
    struct stat st;
    if (::stat(pFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    pSize = static_cast<long long>(st.st_size);
    pTime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
    return true;
}

void ReadRemembered() {
    FontState& s = State();
    if (s.rememberedRead) return;
    s.rememberedRead = true;
    s.remembered = nlohmann::json::object();
    std::string path = RememberedPath();
    if (!Files::Exists(path)) return;
    std::optional<std::string> text = Files::ReadAll(path);
    if (!text) return;
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_object()) {
        s.remembered = std::move(parsed);
    } else {
        // Only a shortcut: a broken file costs one fontconfig start and is written anew.
        Log::Warning("fonts: " + path + " is not a list of font lookups; fonts are looked up again");
    }
}

// The file a pattern gave on an earlier start, if it is still there unchanged.
bool RememberedMatch(const std::string& pPattern, std::string& pFile, int& pIndex) {
    FontState& s = State();
    ReadRemembered();
    auto it = s.remembered.find(pPattern);
    if (it == s.remembered.end() || !it->is_object()) return false;
    const nlohmann::json& entry = *it;
    auto file = entry.find("file");
    auto index = entry.find("index");
    auto size = entry.find("size");
    auto time = entry.find("time");
    if (file == entry.end() || !file->is_string() || index == entry.end() || !index->is_number_integer() ||
        size == entry.end() || !size->is_number_integer() || time == entry.end() || !time->is_number_integer())
        return false;
    long long nowSize = 0, nowTime = 0;
    if (!FileStamp(file->get<std::string>(), nowSize, nowTime)) return false;
    if (nowSize != size->get<long long>() || nowTime != time->get<long long>()) return false;
    pFile = file->get<std::string>();
    pIndex = index->get<int>();
    return true;
}

void Remember(const std::string& pPattern, const std::string& pFile, int pIndex) {
    FontState& s = State();
    long long size = 0, time = 0;
    if (!FileStamp(pFile, size, time)) return;
    ReadRemembered();
    s.remembered[pPattern] = {{"file", pFile}, {"index", pIndex}, {"size", size}, {"time", time}};
    // Kept only where the player's data already lives; a run without a data folder looks up again.
    std::error_code error;
    if (!std::filesystem::is_directory(Files::PersistentDataPath(), error)) return;
    Files::WriteAtomic(RememberedPath(), s.remembered.dump(1) + "\n");
}

void ForgetRemembered(const std::string& pPattern) {
    FontState& s = State();
    if (s.remembered.is_object()) s.remembered.erase(pPattern);
}

// The best file fontconfig has for a pattern string.
bool FontconfigMatch(const std::string& pPattern, std::string& pFile, int& pIndex) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pPattern.c_str()));
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            pFile = reinterpret_cast<const char*>(file);
            pIndex = index;
            ok = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return ok;
}

// The file for a pattern: the one an earlier start found if it is unchanged, else fontconfig's
// (remembered for the next start). pFromMemory tells which.
bool Match(const std::string& pPattern, std::string& pFile, int& pIndex, bool& pFromMemory) {
    pFromMemory = RememberedMatch(pPattern, pFile, pIndex);
    if (pFromMemory) return true;
    if (!StartFontconfig() || !FontconfigMatch(pPattern, pFile, pIndex)) return false;
    Remember(pPattern, pFile, pIndex);
    return true;
}

bool IsFontFile(const std::string& pName) {
    std::string base = pName.substr(0, pName.rfind(':') == std::string::npos ? pName.size() : pName.rfind(':'));
    auto ends = [&base](std::string_view pExt) {
        return base.size() > pExt.size() && base.compare(base.size() - pExt.size(), pExt.size(), pExt) == 0;
    };
    return ends(".ttf") || ends(".otf") || ends(".ttc") || ends(".TTF") || ends(".OTF") || ends(".TTC");
}

// A font file that has the character, found through fontconfig.
std::pair<std::string, int> FindFallback(char32_t pCodepoint) {
    std::pair<std::string, int> found{"", 0};
    if (!StartFontconfig()) return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, FcChar32(pCodepoint));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcCharSet* chars = nullptr;
            FcChar8* file = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch) continue;
            if (!FcCharSetHasChar(chars, FcChar32(pCodepoint))) continue;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            int index = 0;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            found = {reinterpret_cast<const char*>(file), index};
            break;
        }
        FcFontSetDestroy(set);
    }
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return found;
}

// The shared open font of a face of a file, opened at pSize the first time.
SharedFont* SharedFile(const std::string& pFile, int pIndex, int pSize) {
    FontState& s = State();
    std::unique_ptr<SharedFont>& shared = s.files[{pFile, pIndex}];
    if (shared) return shared.get();
    shared = std::make_unique<SharedFont>();
    // SDL_ttf reads the file through a stream as FreeType asks, never the whole file.
    shared->font = TTF_OpenFontIndex(pFile.c_str(), pSize, pIndex);
    if (!shared->font) {
        ReportOnce("fonts: can't open " + pFile + " (face " + std::to_string(pIndex) + "): " + TTF_GetError());
    } else {
        TTF_SetFontHinting(shared->font, TTF_HINTING_LIGHT);
        TTF_SetFontKerning(shared->font, 1);
        shared->size = pSize;
    }
    return shared.get();
}

FontFace* OpenFile(const std::string& pFile, int pIndex, int pSize) {
    FontState& s = State();
    FontKey key{pFile, pIndex, pSize};
    if (auto it = s.faces.find(key); it != s.faces.end()) return it->second.get();
    SharedFont* shared = SharedFile(pFile, pIndex, pSize);
    std::unique_ptr<FontFace>& face = s.faces[key];
    if (shared->font) {
        face = std::make_unique<FontFace>(FontFace{shared, pSize});
        TTF_Font* font = FontLibrary::Sized(face.get());
        face->ascent = TTF_FontAscent(font);
        face->descent = TTF_FontDescent(font);
        face->lineSkip = TTF_FontLineSkip(font);
    }
    return face.get();
}

// Names resolved for another language than the current one are looked up again.
void SyncLanguage() {
    FontState& s = State();
    SystemLanguage now = FontLibrary::language();
    if (now == s.resolvedFor) return;
    s.resolvedFor = now;
    s.resolved.clear();
    s.resolvedFromMemory.clear();
    s.byName.clear();
}

bool InitNow() {
    FontState& s = State();
    if (s.tried) return s.ready;
    s.tried = true;
    if (TTF_Init() != 0) {
        Log::Warning(std::string("fonts: the font rasteriser does not start: ") + TTF_GetError());
        return false;
    }
    s.ready = true;
    return true;
}

// The fontconfig pattern a font name stands for; empty for a font file's name.
std::string PatternFor(const std::string& pName, SystemLanguage pLanguage) {
    if (pName.empty() || pName == "sans") return RegionalFamily(pLanguage);
    if (pName == "bold") return std::string(RegionalFamily(pLanguage)) + ":bold";
    return IsFontFile(pName) ? std::string() : pName;
}

// A name resolved from the remembered lookups whose file would not open is looked up through
// fontconfig again; true when there is something new to try.
bool Unremember(const std::string& pName) {
    FontState& s = State();
    if (!s.resolvedFromMemory.erase(pName)) return false;
    ForgetRemembered(PatternFor(pName, s.resolvedFor));
    s.resolved.erase(pName);
    return true;
}

bool ResolveNow(const std::string& pName, std::string& pFile, int& pIndex) {
    FontState& s = State();
    if (!InitNow()) return false;
    SyncLanguage();
    if (auto it = s.resolved.find(pName); it != s.resolved.end()) {
        pFile = it->second.first;
        pIndex = it->second.second;
        return !pFile.empty();
    }
    std::string file;
    int index = 0;
    bool ok = false;
    if (IsFontFile(pName)) {
        std::string path = pName;
        if (size_t colon = path.rfind(':'); colon != std::string::npos && !IsFontFile(path.substr(colon))) {
            index = std::atoi(path.c_str() + colon + 1);
            path.resize(colon);
        }
        std::filesystem::path p(path);
        if (p.is_relative()) p = std::filesystem::path(BALLSORT_ASSETS_DIR) / p;
        std::error_code error;
        ok = std::filesystem::exists(p, error);
        file = ok ? p.string() : "";
    } else {
        bool fromMemory = false;
        ok = Match(PatternFor(pName, s.resolvedFor), file, index, fromMemory);
        if (fromMemory) s.resolvedFromMemory.insert(pName);
    }
    if (!ok) {
        ReportOnce("fonts: no font found for \"" + pName + "\"");
        file.clear();
    }
    s.resolved[pName] = {file, index};
    pFile = file;
    pIndex = index;
    return ok;
}

}  // namespace

bool FontLibrary::Init() {
    WaitForPreload();
    return InitNow();
}

void FontLibrary::Preload() {
    FontState& s = State();
    // The helper thread writes the state it prepares, tried included: while it may run, only
    // the thread handle (main-thread owned) is looked at.
    if (s.preload.joinable() || s.tried) return;
    RegisterExitStep();
    // A default face an earlier start found, still there unchanged, is taken at once: no
    // fontconfig and no helper thread (whose own heap would stay resident).
    std::string file;
    int index = 0;
    if (RememberedMatch(PatternFor("", FontLibrary::language()), file, index)) {
        ResolveNow("", file, index);
        return;
    }
    // fontconfig's start (reading its configuration and caches) and the default face's lookup
    // are what take the time. The face itself opens at its first use, which in a game comes
    // after the first 3D pass, when the memory that pass held for a moment is free again.
    s.preload = std::thread([] {
        std::string file;
        int index = 0;
        ResolveNow("", file, index);
    });
}

void FontLibrary::Shutdown() {
    WaitForPreload();
    FontState& s = State();
    for (auto& [key, shared] : s.files)
        if (shared->font) TTF_CloseFont(shared->font);
    s.files.clear();
    s.faces.clear();
    s.byName.clear();
    s.glyphs.clear();
    s.runs.clear();
    s.resolved.clear();
    s.resolvedFromMemory.clear();
    s.rememberedRead = false;
    if (s.ready) TTF_Quit();
    s.ready = false;
    s.tried = false;
}

void FontLibrary::SetLanguage(SystemLanguage pLanguage) {
    WaitForPreload();
    FontState& s = State();
    s.languageSet = true;
    s.language = pLanguage;
}

SystemLanguage FontLibrary::language() {
    const FontState& s = State();
    return s.languageSet ? s.language : Application::systemLanguage();
}

bool FontLibrary::Resolve(const std::string& pName, std::string& pFile, int& pIndex) {
    WaitForPreload();
    return ResolveNow(pName, pFile, pIndex);
}

FontFace* FontLibrary::Open(const std::string& pName, int pPixelSize) {
    WaitForPreload();
    FontState& s = State();
    SyncLanguage();
    int size = std::clamp(pPixelSize, 2, 512);
    auto key = std::make_pair(pName, size);
    if (auto it = s.byName.find(key); it != s.byName.end()) return it->second;
    std::string file;
    int index = 0;
    FontFace* font = nullptr;
    if (ResolveNow(pName, file, index)) font = OpenFile(file, index, size);
    if (!font && Unremember(pName) && ResolveNow(pName, file, index)) font = OpenFile(file, index, size);
    // A named font that can't be had falls back to the default face.
    if (!font && !pName.empty() && ResolveNow("", file, index)) font = OpenFile(file, index, size);
    if (!font && !pName.empty() && Unremember("") && ResolveNow("", file, index)) font = OpenFile(file, index, size);
    s.byName[key] = font;
    return font;
}

TTF_Font* FontLibrary::Sized(FontFace* pFont) {
    if (!pFont) return nullptr;
    SharedFont& shared = *pFont->shared;
    if (shared.size != pFont->size) {
        // The same steps as opening at that size: metrics and glyphs come out the same.
        if (TTF_SetFontSize(shared.font, pFont->size) == 0)
            shared.size = pFont->size;
        else
            ReportOnce("fonts: can't set a font to " + std::to_string(pFont->size) + " pixels: " + TTF_GetError());
    }
    return shared.font;
}

int FontLibrary::PixelSize(const FontFace* pFont) { return pFont ? pFont->size : 0; }

bool FontLibrary::fontconfigStarted() {
    WaitForPreload();
    return State().fontconfigStarted;
}

int FontLibrary::openFileCount() {
    WaitForPreload();
    int count = 0;
    for (const auto& [key, shared] : State().files) count += shared->font != nullptr;
    return count;
}

GlyphInfo FontLibrary::Glyph(FontFace* pFont, char32_t pCodepoint) {
    GlyphInfo info;
    if (!pFont) return info;
    FontState& s = State();
    GlyphKey key{pFont, pCodepoint};
    if (auto it = s.glyphs.find(key); it != s.glyphs.end()) return it->second;
    FontFace* font = pFont;
    // Whether a face has a character does not depend on the size.
    if (!TTF_GlyphIsProvided32(pFont->shared->font, Uint32(pCodepoint))) {
        auto fb = s.fallbacks.find(pCodepoint);
        if (fb == s.fallbacks.end()) fb = s.fallbacks.emplace(pCodepoint, FindFallback(pCodepoint)).first;
        if (!fb->second.first.empty())
            if (FontFace* other = OpenFile(fb->second.first, fb->second.second, pFont->size)) font = other;
    }
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_Font* ttf = Sized(font);
    if (TTF_GlyphMetrics32(ttf, Uint32(pCodepoint), &minx, &maxx, &miny, &maxy, &advance) != 0) {
        font = pFont;
        ttf = Sized(font);
        TTF_GlyphMetrics32(ttf, 0xFFFD, &minx, &maxx, &miny, &maxy, &advance);
    }
    info = {font, float(advance), minx, maxx, miny, maxy, font->ascent};
    s.glyphs.emplace(key, info);
    return info;
}

bool FontLibrary::HasGlyph(FontFace* pFont, char32_t pCodepoint) {
    if (!pFont) return false;
    const GlyphInfo info = Glyph(pFont, pCodepoint);
    return info.Font && info.Font->shared->font && TTF_GlyphIsProvided32(info.Font->shared->font, Uint32(pCodepoint));
}

const char* FontLibrary::ScriptTag(char32_t c) {
    struct Range {
        char32_t from, to;
        const char* tag;
    };
    static constexpr Range kRanges[] = {
        {0x0590, 0x05FF, "Hebr"}, {0x0600, 0x06FF, "Arab"}, {0x0700, 0x074F, "Syrc"}, {0x0750, 0x077F, "Arab"},
        {0x0780, 0x07BF, "Thaa"}, {0x08A0, 0x08FF, "Arab"}, {0x0900, 0x097F, "Deva"}, {0x0980, 0x09FF, "Beng"},
        {0x0A00, 0x0A7F, "Guru"}, {0x0A80, 0x0AFF, "Gujr"}, {0x0B00, 0x0B7F, "Orya"}, {0x0B80, 0x0BFF, "Taml"},
        {0x0C00, 0x0C7F, "Telu"}, {0x0C80, 0x0CFF, "Knda"}, {0x0D00, 0x0D7F, "Mlym"}, {0x0D80, 0x0DFF, "Sinh"},
        {0x0E00, 0x0E7F, "Thai"}, {0x0E80, 0x0EFF, "Laoo"}, {0x0F00, 0x0FFF, "Tibt"}, {0x1000, 0x109F, "Mymr"},
        {0x1780, 0x17FF, "Khmr"}, {0xFB1D, 0xFB4F, "Hebr"}, {0xFB50, 0xFDFF, "Arab"}, {0xFE70, 0xFEFF, "Arab"},
    };
    for (const Range& r : kRanges)
        if (c >= r.from && c <= r.to) return r.tag;
    return "Zyyy";
}

std::string FontLibrary::ToUtf8(std::u32string_view pText) {
    std::string out;
    for (char32_t c : pText) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void FontLibrary::PrepareShaping(FontFace* pFont, char32_t pFirst) {
    TTF_Font* font = Sized(pFont);
    if (!font) return;
    TTF_SetFontDirection(font, TextLayout::IsRightToLeft(pFirst) ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, ScriptTag(pFirst));
}

GlyphInfo FontLibrary::Run(FontFace* pFont, const std::u32string& pRun) {
    GlyphInfo info;
    if (!pFont || pRun.empty()) return info;
    FontState& s = State();
    auto key = std::make_pair(pFont, pRun);
    if (auto it = s.runs.find(key); it != s.runs.end()) return it->second;
    info.Font = Glyph(pFont, pRun[0]).Font;
    PrepareShaping(info.Font, pRun[0]);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(Sized(info.Font), ToUtf8(pRun).c_str(), &w, &h) == 0) info.Advance = float(w);
    info.Ascent = info.Font->ascent;
    s.runs.emplace(std::move(key), info);
    return info;
}

FontLibrary::Source::Source(std::string pName, int pPixelSize) : m_Size(std::clamp(pPixelSize, 2, 512)) {
    m_Font = Open(pName, m_Size);
    m_Real = m_Font != nullptr;
    if (m_Real) {
        m_Ascent = float(m_Font->ascent);
        m_Descent = float(-m_Font->descent);
        m_LineHeight = float(m_Font->lineSkip);
    } else {
        // The proportions of the default face, so layout without fonts stays close.
        m_Ascent = std::round(float(m_Size) * 1.16f);
        m_Descent = std::round(float(m_Size) * 0.29f);
        m_LineHeight = m_Ascent + m_Descent;
    }
}

float FontLibrary::Source::RunAdvance(std::u32string_view pRun) {
    if (m_Real) return Run(m_Font, std::u32string(pRun)).Advance;
    return GlyphSource::RunAdvance(pRun);
}

float FontLibrary::Source::Advance(char32_t pCodepoint) {
    if (m_Real) return Glyph(m_Font, pCodepoint).Advance;
    bool wide = TextLayout::IsCjkBreakable(pCodepoint) || (pCodepoint >= 0xAC00 && pCodepoint <= 0xD7A3);
    return std::round(float(m_Size) * (wide ? 1.0f : pCodepoint == U' ' ? 0.22f : 0.55f));
}

}  // namespace engine
