/*
 * Finds texts by key, fills their placeholders and writes numbers in the style of gameLanguage. A
 * Get before set-up runs InitLanguage, which maps the device language to a resource name;
 * SetLanguage then goes through LoadAndSelect and LoadDictionary to Set. There are two stores:
 * mOldDictionary holds one language, while mDictionary holds table rows, read at column
 * mLanguageIndex, where -1 means that no column is selected. The flag localizationHasBeenSet
 * decides whether a lookup sets texts up first and whether LoadDictionary tries the table
 * resource.
 */
#include "media/GameLocalization.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "data/GameByteReader.h"
#include "engine/core/Log.h"
#include "engine/core/TextAssets.h"
#include "engine/platform/Prefs.h"

bool GameLocalization::m_WarnOnDuplicate = false;

namespace {

// True when the bytes are well-formed UTF-8 (a language file in another encoding would show
// as boxes, so it counts as broken).
bool IsUtf8(std::string_view pText) {
    size_t i = 0;
    const size_t n = pText.size();
    while (i < n) {
        // Unsigned, because a plain char can be negative, and a byte from 0x80 up would then pass
        // as ASCII.
        const auto c = static_cast<unsigned char>(pText[i]);
        // Number of continuation bytes the lead byte calls for. 0xC0, 0xC1, bytes above 0xF4 and a
        // stray continuation byte can't start a character, so they fail.
        size_t follow = 0;
        if (c < 0x80) follow = 0;
        else if (c >= 0xC2 && c <= 0xDF) follow = 1;
        else if ((c & 0xF0) == 0xE0) follow = 2;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3;
        else return false;
        // i + follow is the character's last byte. A three-byte character cut after two has i = n
        // - 2 and follow = 2, which gives n, so the text is rejected before anything past its end
        // is read.
        if (i + follow >= n && follow > 0) return false;
        for (size_t k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(pText[i + k]) & 0xC0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

// Puts a separator wherever the number of digits left is a multiple of three: 1234567 has 6 left
// at index 1 and 3 at index 4, giving 1,234,567. Expects bare digits, as a sign would be counted
// like one.
std::string Grouped(std::string pDigits, std::string_view pGroup) {
    std::string out;
    const size_t n = pDigits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += pGroup;
        out += pDigits[i];
    }
    return out;
}

// Reads the number after the code letter: D3 gives 3, while a bare N or a non-digit gives the
// default.
int CodeDigits(std::string_view pCode, int pDefault) {
    if (pCode.size() < 2) return pDefault;
    int value = 0;
    for (char c : pCode.substr(1)) {
        if (c < '0' || c > '9') return pDefault;
        value = value * 10 + (c - '0');
        // The cap keeps value from overflowing on long codes and bounds the decimals, for which
        // Write has a fixed buffer.
        if (value > 30) return 30;
    }
    return value;
}

}  // namespace

// Text ignores the code, and a letter other than D, F or N gets the plain form through the call
// with an empty code at the end.
std::string GameFormatArg::Write(std::string_view pCode, std::string_view pGroup) const {
    if (m_Kind == Kind::Text || pCode.empty()) {
        if (m_Kind == Kind::Text) return m_Text;
        if (m_Kind == Kind::Integer) return std::to_string(m_Integer);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", m_Real);
        return buffer;
    }
    // Clears the bit that tells lower from upper case in ASCII, so d3 works like D3.
    const char kind = static_cast<char>(pCode[0] & ~0x20);
    const double value = m_Kind == Kind::Integer ? static_cast<double>(m_Integer) : m_Real;
    if (kind == 'D') {
        const long long whole = m_Kind == Kind::Integer ? m_Integer : std::llround(m_Real);
        std::string digits = std::to_string(whole < 0 ? -whole : whole);
        const int width = CodeDigits(pCode, 0);
        // The width counts digits only and the minus is added afterwards: -5 with D3 becomes -005.
        if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
        return whole < 0 ? "-" + digits : digits;
    }
    if (kind == 'F' || kind == 'N') {
        const int decimals = CodeDigits(pCode, 2);
        // Half away from zero, the way the game's formats have always rounded.
        const double scale = std::pow(10.0, decimals);
        // Works on the size without its sign: 0.125 with F2 goes to 12.5, 13 and 0.13, and -0.125
        // ends as -0.13.
        const double rounded = std::round(std::fabs(value) * scale) / scale;
        // Has room for the largest double: 309 digits, the point, 30 decimals and the end mark.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
        std::string text = buffer;
        // Tested after rounding, so -0.004 with F2 gives 0.00 and not -0.00.
        const bool negative = value < 0 && rounded != 0;
        if (kind == 'N') {
            const size_t dot = text.find('.');
            std::string whole = text.substr(0, dot);
            std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
            text = Grouped(whole, pGroup);
            // The decimal mark must differ from a dot separator: 1234.5 with N gives 1,234.50, or
            // 1.234,50 where the group is a dot.
            if (!fraction.empty()) text += (pGroup == "." ? "," : ".") + fraction;
        }
        return negative ? "-" + text : text;
    }
    return Write("", pGroup);
}

// Walks the format once. Values go straight to out and are not searched for placeholders, so a
// brace inside a value stays as it is.
std::string GameLocalization::FormatText(std::string_view pFormat, const std::vector<GameFormatArg>& pValues) {
    std::string out;
    const std::string group = ThousandsSeparator();
    size_t i = 0;
    while (i < pFormat.size()) {
        const char c = pFormat[i];
        // A doubled brace gives one literal brace; a single } falls through and is copied.
        if ((c == '{' || c == '}') && i + 1 < pFormat.size() && pFormat[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        const size_t close = pFormat.find('}', i);
        if (close == std::string_view::npos) {
            out.append(pFormat.substr(i));
            break;
        }
        const std::string_view inside = pFormat.substr(i + 1, close - i - 1);
        const size_t colon = inside.find(':');
        std::string_view head = inside.substr(0, colon);
        const std::string_view code = colon == std::string_view::npos ? std::string_view{} : inside.substr(colon + 1);
        // Drops an alignment part: {0,5:D3} is read as index 0 with code D3, without padding to 5.
        if (const size_t comma = head.find(','); comma != std::string_view::npos) head = head.substr(0, comma);
        int index = -1;
        // At most three digits, so stoi can't go out of range. Otherwise index stays -1 and the
        // placeholder is printed as written, as also happens for an index without a value.
        if (!head.empty() && head.size() < 4 && head.find_first_not_of("0123456789") == std::string_view::npos)
            index = std::stoi(std::string(head));
        if (index >= 0 && index < static_cast<int>(pValues.size()))
            out += pValues[static_cast<size_t>(index)].Write(code, group);
        else
            out.append(pFormat.substr(i, close - i + 1));
        i = close + 1;
    }
    return out;
}

GameLanguage GameLocalization::LanguageFor(engine::SystemLanguage pSystem) {
    using engine::SystemLanguage;
    switch (pSystem) {
        // All three Chinese system values give ChineseSimplified, so this method never returns
        // ChineseTraditional.
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
        case SystemLanguage::ChineseTraditional: return GameLanguage::ChineseSimplified;
        case SystemLanguage::French: return GameLanguage::French;
        case SystemLanguage::German: return GameLanguage::German;
        case SystemLanguage::Italian: return GameLanguage::Italien;
        case SystemLanguage::Japanese: return GameLanguage::Japanese;
        case SystemLanguage::Korean: return GameLanguage::Korean;
        case SystemLanguage::Portuguese: return GameLanguage::Portuguese;
        case SystemLanguage::Russian: return GameLanguage::Russia;
        case SystemLanguage::Spanish: return GameLanguage::Spanish;
        default: return GameLanguage::English;
    }
}

// Every name returned starts with language_, which LoadDictionary checks before it falls back to
// English.
std::string GameLocalization::ResourceName(GameLanguage pLanguage) {
    switch (pLanguage) {
        case GameLanguage::ChineseSimplified:
        case GameLanguage::ChineseTraditional: return "language_zh_hans";
        case GameLanguage::Japanese: return "language_ja";
        case GameLanguage::Korean: return "language_ko";
        case GameLanguage::Russia: return "language_ru";
        case GameLanguage::French: return "language_fr";
        case GameLanguage::Italien: return "language_it";
        case GameLanguage::German: return "language_de";
        case GameLanguage::Spanish: return "language_es";
        case GameLanguage::Portuguese: return "language_pt";
        default: return FallbackResource;
    }
}

const std::vector<GameLanguage>& GameLocalization::AllLanguages() {
    static const std::vector<GameLanguage> kAll = {
        GameLanguage::English, GameLanguage::ChineseSimplified, GameLanguage::ChineseTraditional,
        GameLanguage::Japanese, GameLanguage::Korean, GameLanguage::Russia, GameLanguage::French,
        GameLanguage::Italien, GameLanguage::German, GameLanguage::Spanish, GameLanguage::Portuguese};
    return kAll;
}

// Depends on gameLanguage, which InitLanguage picks; SetLanguage changes the texts but not the
// separator.
std::string GameLocalization::ThousandsSeparator() {
    switch (gameLanguage) {
        case GameLanguage::German:
        case GameLanguage::Italien:
        case GameLanguage::Spanish:
        case GameLanguage::Portuguese: return ".";
        // A no-break space, so a number never splits over two lines.
        case GameLanguage::French:
        case GameLanguage::Russia: return "\u00A0";
        default: return ",";
    }
}

std::string GameLocalization::Get(const std::string& pKey) {
    if (!localizationHasBeenSet) InitLanguage();
    const std::string mobile = pKey + " Mobile";
    // The Mobile variant wins over the plain key. With a column selected, it is taken only if its
    // row reaches that column.
    if (mLanguageIndex != -1) {
        if (auto it = mDictionary.find(mobile);
            it != mDictionary.end() && mLanguageIndex < static_cast<int>(it->second.size()))
            return it->second[static_cast<size_t>(mLanguageIndex)];
    } else if (auto it = mOldDictionary.find(mobile); it != mOldDictionary.end()) {
        return it->second;
    }
    if (mLanguageIndex != -1) {
        if (auto it = mDictionary.find(pKey); it != mDictionary.end()) {
            const auto column = static_cast<size_t>(mLanguageIndex);
            // A row may be shorter than the header: with 2 texts in the row and column 3 selected,
            // the key is returned.
            return column < it->second.size() ? it->second[column] : pKey;
        }
    }
    if (auto it = mOldDictionary.find(pKey); it != mOldDictionary.end()) return it->second;
    return pKey;
}

std::string GameLocalization::Format(const std::string& pKey, const std::vector<GameFormatArg>& pValues) {
    // Get comes first because it may pick the language, whose separator FormatText then reads.
    return FormatText(Get(pKey), pValues);
}

bool GameLocalization::Exists(const std::string& pKey) {
    // Starts from the stored language name, whereas Get starts from the device language.
    if (!localizationHasBeenSet) SetLanguage(engine::Prefs::GetString(LanguageKey, "English"));
    const std::string mobile = pKey + " Mobile";
    return mDictionary.count(mobile) || mOldDictionary.count(mobile) || mDictionary.count(pKey) ||
           mOldDictionary.count(pKey);
}

void GameLocalization::InitLanguage() {
    if (localizationHasBeenSet) return;
    gameLanguage = LanguageFor(engine::Application::systemLanguage());
    // Set before loading, so that loading skips the multi-language table.
    localizationHasBeenSet = true;
    SetLanguage(ResourceName(gameLanguage));
}

std::string GameLocalization::language() {
    if (mLanguage.empty()) {
        // Loading can change the name: when language_fr is broken and the fallback loads,
        // language_en is returned.
        mLanguage = engine::Prefs::GetString(LanguageKey, mLanguages.empty() ? "English" : mLanguages.front());
        LoadAndSelect(mLanguage);
    }
    return mLanguage;
}

void GameLocalization::SetLanguage(const std::string& pName) {
    // InitLanguage relies on this: Set clears localizationHasBeenSet, so a later Get comes here
    // again, and the same name must not cause another load.
    if (pName == mLanguage) return;
    mLanguage = pName;
    LoadAndSelect(pName);
}

const std::vector<std::string>& GameLocalization::knownLanguages() {
    if (!localizationHasBeenSet) LoadDictionary(engine::Prefs::GetString(LanguageKey, "English"));
    return mLanguages;
}

const std::unordered_map<std::string, std::vector<std::string>>& GameLocalization::dictionary() {
    if (!localizationHasBeenSet) InitLanguage();
    return mDictionary;
}

void GameLocalization::SetDictionary(std::optional<std::unordered_map<std::string, std::vector<std::string>>> pValue) {
    // Only nullopt reopens the set-up; an empty map still counts as a table.
    localizationHasBeenSet = pValue.has_value();
    mDictionary = pValue ? std::move(*pValue) : std::unordered_map<std::string, std::vector<std::string>>{};
}

void GameLocalization::Load(const std::string& pResource) {
    if (auto bytes = ReadResource(pResource)) Set(pResource, *bytes);
}

void GameLocalization::Set(const std::string& pLanguage, const std::string& pBytes) {
    GameByteReader reader{std::optional<std::string>(pBytes)};
    Set(pLanguage, reader.ReadDictionary());
}

void GameLocalization::Set(const std::string& pLanguage, std::unordered_map<std::string, std::string> pDictionary) {
    mLanguage = pLanguage;
    engine::Prefs::SetString(LanguageKey, pLanguage);
    mOldDictionary = std::move(pDictionary);
    localizationHasBeenSet = false;
    // With no column selected, Get reads mOldDictionary.
    mLanguageIndex = -1;
    mLanguages = {pLanguage};
}

bool GameLocalization::LoadAndSelect(const std::string& pName) {
    if (!pName.empty()) {
        // A loaded table is not read again; switching between its languages only selects another
        // column.
        if (mDictionary.empty() && !LoadDictionary(pName)) return false;
        if (SelectLanguage(pName)) return true;
    }
    // A one-language resource brings no header row for SelectLanguage to find, so a filled
    // dictionary counts as success here.
    if (!mOldDictionary.empty()) return true;
    mOldDictionary.clear();
    mDictionary.clear();
    if (pName.empty()) engine::Prefs::DeleteKey(LanguageKey);
    return false;
}

bool GameLocalization::LoadDictionary(const std::string& pName) {
    std::optional<std::string> table;
    // The flag goes up after one try at the table, so the nested call for the fallback skips it.
    if (!localizationHasBeenSet) {
        table = ReadResource(TableResource);
        localizationHasBeenSet = true;
    }
    if (LoadCSV(table, false)) return true;
    if (pName.empty()) return false;

    std::optional<std::string> bytes = ReadResource(pName);
    std::string problem;
    // Set replaces the texts in use and the stored language name, so the bytes must pass these
    // checks first.
    if (!bytes) {
        problem = "is missing";
    } else if (!IsUtf8(*bytes)) {
        problem = "is not UTF-8 text";
    } else if (GameByteReader(bytes).ReadDictionary().empty()) {
        problem = "holds no text";
    }
    if (problem.empty()) {
        Set(pName, *bytes);
        return true;
    }
    // Only language resource names fall back: another name is a column the table lacks.
    if (pName.rfind("language_", 0) != 0) return false;
    // Ends the recursion: the fallback can't fall back to itself.
    if (pName == FallbackResource) {
        engine::Log::Error("GameLocalization: the language resource " + pName + " " + problem +
                           "; texts show their keys");
        return false;
    }
    engine::Log::Error("GameLocalization: the language resource " + pName + " " + problem + "; using " +
                       FallbackResource);
    if (!LoadDictionary(FallbackResource)) return false;
    // The fallback stays in force: the language pick must not retry the broken resource on
    // every lookup.
    localizationHasBeenSet = true;
    return true;
}

bool GameLocalization::SelectLanguage(const std::string& pName) {
    mLanguageIndex = -1;
    const auto header = mDictionary.find("KEY");
    if (mDictionary.empty() || header == mDictionary.end()) return false;
    // The header row is stored without its first cell, like the other rows, so the position found
    // fits them too: in KEY, English, French the name French gives 1, the second text.
    for (size_t i = 0; i < header->second.size(); ++i) {
        if (header->second[i] != pName) continue;
        // Otherwise a key the table lacks would still show the earlier language's text.
        mOldDictionary.clear();
        mLanguageIndex = static_cast<std::int32_t>(i);
        mLanguage = pName;
        engine::Prefs::SetString(LanguageKey, pName);
        return true;
    }
    return false;
}

bool GameLocalization::LoadCSV(const std::optional<std::string>& pBytes, bool pMerge) {
    if (!pBytes) return false;
    GameByteReader reader(pBytes);
    GameBetterList<std::string>* header = reader.ReadCSV();
    if (!header || header->size < 2) return false;
    // Merging keeps the loaded rows and lets the new ones replace them quietly.
    if (!pMerge) {
        mDictionary.clear();
        m_WarnOnDuplicate = true;
    } else {
        m_WarnOnDuplicate = false;
    }
    std::vector<std::string> cells;
    for (int i = 0; i < header->size; ++i) cells.push_back((*header)[i]);
    // SelectLanguage looks the header up under this key, whatever the file calls its first column.
    cells[0] = "KEY";
    mLanguages.assign(cells.begin() + 1, cells.end());
    // The header is stored as a row. In a merge it replaces the old one, so the new table needs
    // the same column order, or kept rows would be read under the wrong language.
    AddCSV(cells, m_WarnOnDuplicate);
    while (GameBetterList<std::string>* record = reader.ReadCSV()) {
        cells.clear();
        for (int i = 0; i < record->size; ++i) cells.push_back((*record)[i]);
        AddCSV(cells, m_WarnOnDuplicate);
    }
    return true;
}

void GameLocalization::AddCSV(const std::vector<std::string>& pValues, bool pWarnOnDuplicate) {
    // Skips rows without a key or without a text cell.
    if (pValues.size() < 2 || pValues[0].empty()) return;
    std::vector<std::string> texts(pValues.begin() + 1, pValues.end());
    const std::string& key = pValues[0];
    auto it = mDictionary.find(key);
    if (it == mDictionary.end()) {
        try {
            mDictionary.emplace(key, std::move(texts));
        } catch (const std::exception& error) {
            engine::Log::Error("Unable to add '" + key + "' to the Localization dictionary.\n" + error.what());
        }
        return;
    }
    // The later row replaces the earlier one whole; their columns are not mixed.
    it->second = std::move(texts);
    if (pWarnOnDuplicate) engine::Log::Warning("Localization key '" + key + "' is already present");
}

std::optional<std::string> GameLocalization::ReadResource(const std::string& pName) {
    // When set, the loader's answer is final: after nullopt the packaged resource is not tried.
    if (loadFunction) return loadFunction(pName);
    return engine::TextAssets::Load(pName);
}

// Leaves loadFunction and the stored Language setting as they are.
void GameLocalization::Reset() {
    localizationHasBeenSet = false;
    mLanguages.clear();
    mOldDictionary.clear();
    mDictionary.clear();
    mLanguageIndex = -1;
    mLanguage.clear();
    gameLanguage = GameLanguage::English;
    m_WarnOnDuplicate = false;
}
