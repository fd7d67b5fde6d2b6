/*
 * Builds the stored keys of currencies, guards the balances read and written under them, and
 * converts between large numbers and short texts with units. A balance key depends on the currency
 * name and, unless the currency is global, on the current level, so the same name can reach a
 * different balance after a level change. For display, a value is rounded to a plain digit string
 * first and then cut by digit positions, with no further rounding. Display and parsing take their
 * units from the same language-dependent tables, so a text should be parsed under the language it
 * was made for.
 */
#include "data/ZelKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/ComParse.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace {

constexpr const char* kCurrencyKeyPrefix = "ComCurrencyAm_";
constexpr const char* kEarnPrefix = "AllEarn_";
constexpr const char* kCostPrefix = "AllCost_";
// Values at or above this are whole numbers in a double; below it they are rounded first.
constexpr double kExactIntegerLimit = 9007199254740992.0;

// Changes ASCII letters only; the bytes of UTF-8 characters such as 万 pass through untouched, so
// Chinese units still match after lowering.
std::string Lower(std::string pText) {
    for (char& c : pText)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return pText;
}

int Chapter(const std::string& pName) {
    return ZelKeys::IsGlobalCurrency(pName) ? 1 : GameData::Instance().CurLevel();
}

// Digits of a non-negative value rounded half away from zero.
std::string WholeDigits(double pValue) {
    // Below the limit the rounded value fits a long long easily, so the cast cannot overflow.
    if (pValue < kExactIntegerLimit) return std::to_string(static_cast<long long>(std::round(pValue)));
    // The largest finite double prints as 309 digits with "%.0f", so 400 characters hold any
    // finite value.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", pValue);
    return buffer;
}

// Thousands separator of the device culture: a point in the languages that group with one, a
// no-break space in French and Russian, a comma elsewhere.
std::string GroupSeparator(engine::SystemLanguage pLanguage) {
    using L = engine::SystemLanguage;
    switch (pLanguage) {
        case L::German:
        case L::Italian:
        case L::Spanish:
        case L::Portuguese:
        case L::Dutch:
        case L::Indonesian:
        case L::Turkish:
            return ".";
        case L::French:
        case L::Russian:
        case L::Polish:
        case L::Swedish:
            return "\u00A0";
        default:
            return ",";
    }
}

// A separator goes in where the number of digits still to come is a multiple of three: "9999" gets
// one before its second digit, giving "9,999". The test i > 0 keeps "123" from starting with one.
// The separator is a string because the no-break space takes more than one byte in UTF-8.
std::string Grouped(const std::string& pDigits, const std::string& pSeparator) {
    std::string out;
    const std::size_t len = pDigits.size();
    for (std::size_t i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) out += pSeparator;
        out += pDigits[i];
    }
    return out;
}

// "10.00K" -> "10K", "1000.0万" -> "1000万"; a fraction with any other digit stays.
std::string DropZeroFraction(std::string pText) {
    const std::size_t point = pText.find('.');
    if (point == std::string::npos) return pText;
    std::size_t end = point + 1;
    while (end < pText.size() && pText[end] >= '0' && pText[end] <= '9') ++end;
    for (std::size_t i = point + 1; i < end; ++i)
        if (pText[i] != '0') return pText;
    pText.erase(point, end - point);
    return pText;
}

// The order is the scale: position i means 1000^(i+1), so inserting or moving an entry changes the
// value of each unit after it. K and M are left out of the letter run because they already stand
// at the front; a second copy would make one text stand for two scales.
std::vector<std::string> BuildEnUnits() {
    std::vector<std::string> units{"K", "M", "B"};
    for (char c = 'C'; c <= 'Z'; ++c)
        if (c != 'K' && c != 'M') units.emplace_back(1, c);
    units.emplace_back("A");
    for (char c = 'A'; c <= 'Z'; ++c) units.push_back(std::string("A") + c);
    return units;
}

}  // namespace

const std::vector<std::string>& ZelKeys::EnNumArray() {
    static const std::vector<std::string> units = BuildEnUnits();
    return units;
}

const std::vector<std::string>& ZelKeys::CnNumArray() {
    static const std::vector<std::string> units{"万", "亿", "万亿", "亿亿", "万亿亿", "亿亿亿"};
    return units;
}

bool ZelKeys::UsesChineseUnits(engine::SystemLanguage pLanguage) {
    using L = engine::SystemLanguage;
    return pLanguage == L::Chinese || pLanguage == L::ChineseSimplified || pLanguage == L::ChineseTraditional;
}

const std::vector<std::string>& ZelKeys::NumUnit(engine::SystemLanguage pLanguage) {
    return UsesChineseUnits(pLanguage) ? CnNumArray() : EnNumArray();
}

const std::vector<std::string>& ZelKeys::NumUnit() { return NumUnit(engine::Application::systemLanguage()); }

// Membership decides the stored key, so adding or removing a name here makes later reads miss
// balances saved under the former key.
bool ZelKeys::IsGlobalCurrency(const std::string& pName) { return pName == GoldKey || pName == GemKey || pName == PopKey; }

std::string ZelKeys::GetCurrencyKey(const std::string& pName) { return GetCurrencyKey(pName, Chapter(pName)); }

std::string ZelKeys::GetCurrencyKey(const std::string& pName, int pChapter) {
    // The chapter is overridden here as well, so a caller passing chapter 5 for "Gold" still gets
    // "ComCurrencyAm_Gold_1".
    return kCurrencyKeyPrefix + pName + "_" + std::to_string(IsGlobalCurrency(pName) ? 1 : pChapter);
}

float ZelKeys::GetCurrency(const std::string& pName) {
    const float stored = engine::Prefs::GetFloat(GetCurrencyKey(pName), 0.0f);
    // Tested before the clamp because comparisons with NaN are false, and std::clamp would hand
    // the NaN back.
    if (std::isnan(stored)) return 0.0f;
    return std::clamp(stored, 0.0f, MaxCurrency);
}

void ZelKeys::SetCurrency(const std::string& pName, float pAmount) {
    if (std::isnan(pAmount)) {
        engine::Log::Warning("ZelKeys: amount of " + pName + " is not a number; the balance is kept");
        return;
    }
    // A negative amount is stored as 0 and positive infinity as MaxCurrency.
    engine::Prefs::SetFloat(GetCurrencyKey(pName), std::clamp(pAmount, 0.0f, MaxCurrency));
}

std::string ZelKeys::GetAllEarnCurrencyKey(const std::string& pName) {
    return kEarnPrefix + pName + "_" + std::to_string(Chapter(pName));
}

std::string ZelKeys::GetAllCostCurrencyKey(const std::string& pName) {
    return kCostPrefix + pName + "_" + std::to_string(Chapter(pName));
}

std::string ZelKeys::GetSpendCountKey(const std::string& pName) { return "SpendCount_" + pName; }

std::string ZelKeys::GetCurrencyIcon(const std::string& pName, const std::string& pPostfix) {
    const std::string postfix = pPostfix.empty() ? "" : "_" + pPostfix;
    if (pName == GoldKey) return "Icons/icon_dollar" + postfix;
    if (pName == GemKey) return "Icons/ico_parts" + postfix;
    if (pName == PopKey) return "Icons/ico_fame" + postfix;
    if (pName == BoxKey) return "Icons/ico_box_daily" + postfix;
    return pName;
}

std::string ZelKeys::GetNotEnoughKey(const std::string& pName) { return Lower("txt_tip_notenough_" + pName); }

std::string ZelKeys::GetStringStr(double pValue) { return GetStringStr(pValue, engine::Application::systemLanguage()); }

std::string ZelKeys::GetStringStr(double pValue, engine::SystemLanguage pLanguage) {
    if (std::isnan(pValue)) return "0";
    if (pValue < 0) {
        const std::string magnitude = GetStringStr(-pValue, pLanguage);
        // The sign is dropped when the magnitude rounds to zero, so -0.4 shows as "0" and not
        // "-0".
        return magnitude == "0" ? magnitude : "-" + magnitude;
    }
    // No counter of the game goes past the float range; infinity shows as its end.
    if (std::isinf(pValue)) pValue = MaxCurrency;
    if (pValue < 1000) return WholeDigits(pValue);
    if (pValue < 10000) return Grouped(WholeDigits(pValue), GroupSeparator(pLanguage));
    const bool chinese = UsesChineseUnits(pLanguage);
    // The digits per group must match the unit table: Chinese units step by 10000, hence 4, the
    // others by 1000, hence 3. The limits of 2 decimals and 5 digits turn 12345 into "12.34K" and
    // 12345678 into "1234.5万".
    return DropZeroFraction(GetEnStringStr(WholeDigits(pValue), chinese ? 4 : 3, 2, 5, NumUnit(pLanguage)));
}

std::string ZelKeys::GetWholeStr(double pValue) {
    if (std::isnan(pValue)) return "0";
    // Infinity is replaced before formatting, as "%.0f" would print a word instead of digits.
    if (std::isinf(pValue)) pValue = pValue < 0 ? -double(MaxCurrency) : double(MaxCurrency);
    const std::string magnitude = WholeDigits(std::fabs(pValue));
    return pValue < 0 && magnitude != "0" ? "-" + magnitude : magnitude;
}

std::string ZelKeys::GetEnStringStr(const std::string& pDigits, int pFirst, int pLast, int pMax) {
    return GetEnStringStr(pDigits, pFirst, pLast, pMax, NumUnit());
}

// Works on digit positions alone, expecting plain digits without sign or separator. For "12345"
// with groups of 3 there is one full group after the head "12", so the unit is entry 0; two
// decimals follow and the result is "12.34K".
std::string ZelKeys::GetEnStringStr(const std::string& pDigits, int pFirst, int pLast, int pMax,
                                    const std::vector<std::string>& pUnits) {
    const int len = static_cast<int>(pDigits.size());
    if (pFirst <= 0 || len == 0 || pUnits.empty()) return pDigits;
    const int groups = (len - 1) / pFirst;
    if (groups < 1) return pDigits;
    int head = len % pFirst;
    // A length that divides evenly has a full leading group: "999999" keeps "999" before the
    // point, not an empty head.
    if (head == 0) head = pFirst;
    int unit = groups - 1;
    const int lastUnit = static_cast<int>(pUnits.size()) - 1;
    // Past the largest unit the leading part keeps the groups no unit stands for, so the
    // text still reads as the number's value.
    if (unit > lastUnit) {
        head += pFirst * (unit - lastUnit);
        unit = lastUnit;
    }
    // The outer max lets the head win over pMax, so whole digits are not cut off. With "999999"
    // the limit of 5 leaves "999.99"; a head of 5 or more digits under that limit gets no
    // decimals.
    const int keep = std::max(head, std::min({head + std::max(0, pLast), len, pMax}));
    std::string out = pDigits.substr(0, head);
    if (keep > head) out += "." + pDigits.substr(head, keep - head);
    return out + pUnits[unit];
}

std::string ZelKeys::GetStringStr(const std::string& pGrouped, int) {
    if (pGrouped.size() < 8) return pGrouped;
    const auto parts = std::count(pGrouped.begin(), pGrouped.end(), ',') + 1;
    if (parts < 3) return pGrouped;
    const std::vector<std::string>& units = NumUnit();
    // The first two groups stay visible, so three groups mean one is replaced and entry 0 applies.
    // With the English table "1,234,567,890" has four groups and becomes "1,234M". Texts with more
    // groups than the table covers take its last unit.
    const std::size_t unit = std::min<std::size_t>(static_cast<std::size_t>(parts - 3), units.size() - 1);
    const std::size_t cut = std::min(pGrouped.find(',') + 4, pGrouped.size());
    return pGrouped.substr(0, cut) + units[unit];
}

float ZelKeys::GetValueFromStr(const std::string& pText) {
    return GetValueFromStr(pText, engine::Application::systemLanguage());
}

// Lowers both the text and the units, so "12.3k" and "12.3K" read alike. Commas are removed and
// trailing blanks trimmed first, since the unit has to be the very end of the text.
float ZelKeys::GetValueFromStr(const std::string& pText, engine::SystemLanguage pLanguage) {
    std::string text = Lower(pText);
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    const std::vector<std::string>& units = NumUnit(pLanguage);
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::string unit = Lower(units[i]);
        // The longest match is needed because units end in one another: "1.2万亿" also ends in "亿",
        // but must be read as 1.2 times 10000^3. In the same way "5AB" is not taken for a number
        // in "B".
        if (unit.size() > bestLength && text.size() >= unit.size() && text.ends_with(unit)) {
            best = static_cast<int>(i);
            bestLength = unit.size();
        }
    }
    if (best < 0) return ComParse::ToFloat(text);
    const double number = ComParse::ToFloat(std::string_view(text).substr(0, text.size() - bestLength));
    const double scale = std::pow(UsesChineseUnits(pLanguage) ? 10000.0 : 1000.0, best + 1);
    // The product is computed in double and clamped before narrowing, because a scale such as
    // 1000^52 for "AZ" lies far beyond the float range.
    return static_cast<float>(std::clamp(number * scale, -double(MaxCurrency), double(MaxCurrency)));
}
