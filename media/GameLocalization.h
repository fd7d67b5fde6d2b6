#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/Application.h"
#include "media/GameLanguage.h"

// One value of a composite format: a text or a number. Numbers take format codes such as
// D3 (zero-padded integer), F0 (fixed decimals) and N0 (thousands groups).
class GameFormatArg {
public:
    GameFormatArg(int pValue) : m_Kind(Kind::Integer), m_Integer(pValue) {}
    GameFormatArg(long pValue) : m_Kind(Kind::Integer), m_Integer(pValue) {}
    GameFormatArg(long long pValue) : m_Kind(Kind::Integer), m_Integer(pValue) {}
    GameFormatArg(float pValue) : m_Kind(Kind::Real), m_Real(pValue) {}
    GameFormatArg(double pValue) : m_Kind(Kind::Real), m_Real(pValue) {}
    GameFormatArg(const char* pValue) : m_Kind(Kind::Text), m_Text(pValue ? pValue : "") {}
    GameFormatArg(std::string pValue) : m_Kind(Kind::Text), m_Text(std::move(pValue)) {}
    GameFormatArg(std::string_view pValue) : m_Kind(Kind::Text), m_Text(pValue) {}

    // The value written with a format code ("" for the plain form); pGroup separates
    // thousands for N.
    std::string Write(std::string_view pCode, std::string_view pGroup) const;

private:
    enum class Kind { Text, Integer, Real };
    Kind m_Kind;
    long long m_Integer = 0;
    double m_Real = 0;
    std::string m_Text;
};

// Every text the player reads, looked up by key in the language picked from the device's
// system language. Texts come either from a one-language dictionary resource (what the game
// loads: "language_en", "language_fr", ...) or from a multi-language table with one column
// selected. An unknown key comes back unchanged. Static state for the whole process; main
// thread only.
class GameLocalization {
public:
    using LoadFunction = std::function<std::optional<std::string>(const std::string&)>;

    // Optional loader used instead of the packaged resources (tests and tools).
    static inline LoadFunction loadFunction;
    static inline bool localizationHasBeenSet = false;
    static inline std::vector<std::string> mLanguages;
    static inline std::unordered_map<std::string, std::string> mOldDictionary;
    static inline std::unordered_map<std::string, std::vector<std::string>> mDictionary;
    static inline std::int32_t mLanguageIndex = -1;
    static inline std::string mLanguage;
    // The language picked from the system language; the number formats read it.
    static inline GameLanguage gameLanguage = GameLanguage::English;

    // The resource every other language falls back to when its own is missing or broken.
    static constexpr const char* FallbackResource = "language_en";
    // The resource of the multi-language table.
    static constexpr const char* TableResource = "GameLocalization";
    // The stored setting that records the last language loaded or selected.
    static constexpr const char* LanguageKey = "Language";

    // The text of a key in the current language; the key itself when it has none.
    static std::string Get(const std::string& pKey);
    // The text of Get(pKey) used as a composite format ({0}, {1:D3}, ...) with the values.
    static std::string Format(const std::string& pKey, const std::vector<GameFormatArg>& pValues);
    // Same as Get.
    static std::string Localize(const std::string& pKey) { return Get(pKey); }
    // True when the key (or its " Mobile" variant) has a text.
    static bool Exists(const std::string& pKey);
    static bool isActive() { return true; }

    // Picks the language from the system language and loads its texts.
    static void InitLanguage();
    // The name of the current language (loading the stored one when none is set yet).
    static std::string language();
    // Switches to the named language (a resource name or a column of the table).
    static void SetLanguage(const std::string& pName);
    // The language names the loaded texts know.
    static const std::vector<std::string>& knownLanguages();
    // The multi-language table (sets texts up first).
    static const std::unordered_map<std::string, std::vector<std::string>>& dictionary();
    // Replaces the multi-language table; texts count as set up when pValue has entries.
    static void SetDictionary(std::optional<std::unordered_map<std::string, std::vector<std::string>>> pValue);

    // Loads a one-language dictionary resource under its own name.
    static void Load(const std::string& pResource);
    // Sets a one-language dictionary read from resource bytes.
    static void Set(const std::string& pLanguage, const std::string& pBytes);
    // Sets a one-language dictionary.
    static void Set(const std::string& pLanguage, std::unordered_map<std::string, std::string> pDictionary);
    // Reads a multi-language table; false when there are no bytes or the header has fewer
    // than two cells.
    static bool LoadCSV(const std::optional<std::string>& pBytes, bool pMerge = false);

    // The game language for a system language (anything unlisted is English).
    static GameLanguage LanguageFor(engine::SystemLanguage pSystem);
    // The dictionary resource of a game language.
    static std::string ResourceName(GameLanguage pLanguage);
    // Every game language, in order.
    static const std::vector<GameLanguage>& AllLanguages();
    // The thousands separator of the game language's numbers.
    static std::string ThousandsSeparator();
    // A composite format filled with values, without a lookup.
    static std::string FormatText(std::string_view pFormat, const std::vector<GameFormatArg>& pValues);
    // Forgets every text and setting, as at process start (tests and tools).
    static void Reset();

private:
    static bool LoadAndSelect(const std::string& pName);
    static bool LoadDictionary(const std::string& pName);
    static bool SelectLanguage(const std::string& pName);
    static void AddCSV(const std::vector<std::string>& pValues, bool pWarnOnDuplicate);
    static std::optional<std::string> ReadResource(const std::string& pName);
    static bool m_WarnOnDuplicate;
};
