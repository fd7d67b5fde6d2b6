#pragma once
#include <string>
#include <vector>

#include "engine/platform/Application.h"

// The framework's currency vocabulary: currency names, the stored keys of their balances and
// lifetime totals, their icons, the "not enough" tip key, and the short display form of large
// numbers (12.34K, 1.23万). Balances are 32-bit floats in the key-value settings, default 0.
// "Gold", "Gem" and "Popularity" are global; every other currency is kept per chapter, the
// chapter being the stored current level. Main thread only.
class ZelKeys {
public:
    static constexpr const char* comBgMusic = "_Sounds/BgMusic_001";
    static constexpr const char* comClickAudio = "_Sounds/click_001";
    static constexpr const char* AllCanvas = "AllCanvas";
    static constexpr const char* GoldKey = "Gold";
    static constexpr const char* GemKey = "Gem";
    static constexpr const char* PopKey = "Popularity";
    static constexpr const char* BoxKey = "Box";
    static constexpr const char* RefitKey = "RefitKey";
    static constexpr const char* CarKey = "Car";
    // Largest stored amount (the largest finite 32-bit float).
    static constexpr float MaxCurrency = 3.4028235e38f;

    // "K", "M", "B", "C".."J", "L", "N".."Z", "A", "AA".."AZ": entry i stands for 1000^(i+1).
    static const std::vector<std::string>& EnNumArray();
    // "万", "亿", "万亿", "亿亿", "万亿亿", "亿亿亿": entry i stands for 10000^(i+1).
    static const std::vector<std::string>& CnNumArray();
    // Whether numbers are shown in Chinese units for pLanguage (any Chinese).
    static bool UsesChineseUnits(engine::SystemLanguage pLanguage);
    // The unit table of pLanguage, and of the game's language.
    static const std::vector<std::string>& NumUnit(engine::SystemLanguage pLanguage);
    static const std::vector<std::string>& NumUnit();

    // True for the three currencies kept across chapters.
    static bool IsGlobalCurrency(const std::string& pName);
    // "ComCurrencyAm_{name}_{chapter}", chapter 1 for global currencies, else the current level.
    static std::string GetCurrencyKey(const std::string& pName);
    // "ComCurrencyAm_{name}_{chapter}", chapter 1 for global currencies, else pChapter.
    static std::string GetCurrencyKey(const std::string& pName, int pChapter);
    // The stored balance of pName, within 0..MaxCurrency (0 when absent or unreadable).
    static float GetCurrency(const std::string& pName);
    // Stores pAmount clamped to 0..MaxCurrency; a value that is not a number is refused
    // (logged) and the balance kept.
    static void SetCurrency(const std::string& pName, float pAmount);
    // Names of the lifetime earned and spent totals of pName ("AllEarn_{name}_{chapter}",
    // "AllCost_{name}_{chapter}"); the totals are themselves currencies under these names.
    static std::string GetAllEarnCurrencyKey(const std::string& pName);
    static std::string GetAllCostCurrencyKey(const std::string& pName);
    // Key of the stored number of spends of pName ("SpendCount_{name}", an integer).
    static std::string GetSpendCountKey(const std::string& pName);
    // Icon resource path of pName with pPostfix ("_" + postfix when not empty); unknown names
    // come back unchanged.
    static std::string GetCurrencyIcon(const std::string& pName, const std::string& pPostfix);
    // Localisation key of the "not enough" tip: "txt_tip_notenough_{name}", lower-cased.
    static std::string GetNotEnoughKey(const std::string& pName);

    // Short display form in the game's language, and in pLanguage: below 1000 the rounded
    // number, below 10000 with thousands grouping (9,999), above with a unit and at most two
    // decimals cut, not rounded (12.34K, 999.99K, 1234.5万). Negative numbers carry a minus
    // sign before the magnitude's form; a value that is not a number shows as 0.
    static std::string GetStringStr(double pValue);
    static std::string GetStringStr(double pValue, engine::SystemLanguage pLanguage);
    // pValue rounded to a whole number, without grouping ("{0:F0}"); not a number shows as 0.
    static std::string GetWholeStr(double pValue);
    // pDigits with a unit: groups of pFirst digits become units of pUnits, the leading digits
    // stay before the point, at most pLast decimals follow and at most pMax characters are kept
    // (never fewer than the leading digits). Texts of one group or less, and pFirst 0 or -1,
    // come back unchanged.
    static std::string GetEnStringStr(const std::string& pDigits, int pFirst, int pLast, int pMax);
    static std::string GetEnStringStr(const std::string& pDigits, int pFirst, int pLast, int pMax,
                                      const std::vector<std::string>& pUnits);
    // A digit text grouped by commas ("1,234,567") shortened to its first group and three more
    // digits with the unit of the remaining groups ("1,234K"); texts under 8 characters or of
    // fewer than three groups come back unchanged. pUnused is ignored.
    static std::string GetStringStr(const std::string& pGrouped, int pUnused);
    // The number a short form stands for ("12.3K" -> 12300, "1.2万" -> 12000 in Chinese): the
    // longest unit of the language's table that ends the text scales the number before it;
    // without a unit the whole text is read. 0 when it does not read as a number.
    static float GetValueFromStr(const std::string& pText);
    static float GetValueFromStr(const std::string& pText, engine::SystemLanguage pLanguage);

    ZelKeys() = delete;
};
