/*
 * Pins down how ZelKeys turns amounts into short text and back, how ComParse reads numbers, and
 * where currency balances are kept. The format tests pass fixed values through tables of cases and
 * compare the exact text, so unit choice, cutting and rounding are all fixed by example. The
 * ComParse tests list which texts are accepted and which give 0. The store tests run on
 * StoreFixture because the keys depend on the level held by GameData and the balances end up in
 * engine::Prefs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "data/ComParse.h"
#include "data/GameData.h"
#include "data/ZelKeys.h"
#include "engine/platform/Prefs.h"
#include "support/EngineFixture.h"
#include "support/StoreFixture.h"

namespace {

using engine::SystemLanguage;

struct FormatCase {
    double value;
    const char* text;
};

// The language is given on each call, so these cases don't depend on the system language. The
// value is added to the failure message because the expected text alone doesn't show which input
// was used.
void ExpectForms(SystemLanguage pLanguage, std::initializer_list<FormatCase> pCases) {
    for (const FormatCase& c : pCases)
        EXPECT_EQ(ZelKeys::GetStringStr(c.value, pLanguage), c.text) << std::to_string(c.value);
}

TEST(ZelKeysFormat, UnitTablesHaveTheirOrder) {
    const auto& en = ZelKeys::EnNumArray();
    // ASSERT rather than EXPECT, because the checks below index up to 51 and a shorter table would
    // be read past its end.
    ASSERT_EQ(en.size(), 52u);
    EXPECT_EQ(en[0], "K");
    EXPECT_EQ(en[2], "B");
    EXPECT_EQ(en[3], "C");
    EXPECT_EQ(en[10], "J");
    // K and M already stand at the front, so the alphabet skips them: J is followed by L, and L by
    // N. A comes after Z, and the two-letter units start at 26.
    EXPECT_EQ(en[11], "L");
    EXPECT_EQ(en[12], "N");
    EXPECT_EQ(en[24], "Z");
    EXPECT_EQ(en[25], "A");
    EXPECT_EQ(en[26], "AA");
    EXPECT_EQ(en[51], "AZ");
    EXPECT_EQ(ZelKeys::CnNumArray(),
              (std::vector<std::string>{"万", "亿", "万亿", "亿亿", "万亿亿", "亿亿亿"}));
    // Addresses are compared, not contents: NumUnit must hand out the shared table itself. Both
    // Chinese settings checked here lead to one table, and Japanese gets the English one.
    EXPECT_EQ(&ZelKeys::NumUnit(SystemLanguage::ChineseTraditional), &ZelKeys::CnNumArray());
    EXPECT_EQ(&ZelKeys::NumUnit(SystemLanguage::Chinese), &ZelKeys::CnNumArray());
    EXPECT_EQ(&ZelKeys::NumUnit(SystemLanguage::Japanese), &ZelKeys::EnNumArray());
}

TEST(ZelKeysFormat, EnglishAtEveryUnitBoundary) {
    // The form is chosen before rounding: 999.6 is below 1000, so it rounds to an ungrouped
    // "1000", while 1000 itself becomes "1,000". In the same way 9999.6 still gives "10,000" and
    // not "10K". From 10000 on the whole number is divided by steps of 1000 and cut to two
    // decimals: 12345 is 12.345K and shows 12.34K. An exact multiple shows no decimals, but 10500
    // keeps its zero as 10.50K. The two values around 2^63 and 2^64 don't fit a signed 64-bit
    // integer, so the conversion can't go through one.
    ExpectForms(SystemLanguage::English,
                {{0, "0"},
                 {5, "5"},
                 {999.4, "999"},
                 {999.6, "1000"},
                 {1000, "1,000"},
                 {9999, "9,999"},
                 {9999.6, "10,000"},
                 {10000, "10K"},
                 {10500, "10.50K"},
                 {12345, "12.34K"},
                 {123456, "123.45K"},
                 // Decimals are cut, never rounded up into the next unit.
                 {999950, "999.95K"},
                 {999999, "999.99K"},
                 {999999.6, "1M"},
                 {1000000, "1M"},
                 {1234567, "1.23M"},
                 {999999999, "999.99M"},
                 {1e9, "1B"},
                 {2147483647, "2.14B"},
                 {1e12, "1C"},
                 {9223372036854775807.0, "9.22E"},
                 {18446744073709551615.0, "18.44E"},
                 {double(ZelKeys::MaxCurrency), "340.28L"}});
}

TEST(ZelKeysFormat, ChineseAtEveryUnitBoundary) {
    // Chinese units step by 10000 instead of 1000, so up to four whole digits stand before a unit.
    // The decimals shrink as the whole part grows: 12345678 is 1234.5678万 and shows one decimal,
    // while 922.33亿亿 has room for two. The last unit is 10^24, which is why 1e32 leaves 100000000
    // in front of it.
    ExpectForms(SystemLanguage::ChineseSimplified,
                {{999.6, "1000"},
                 {9999, "9,999"},
                 {10000, "1万"},
                 {12345, "1.23万"},
                 {999950, "99.99万"},
                 {1000000, "100万"},
                 {10000000, "1000万"},
                 {12345678, "1234.5万"},
                 {99999999, "9999.9万"},
                 {100000000, "1亿"},
                 {123456789, "1.23亿"},
                 {1e12, "1万亿"},
                 {1e16, "1亿亿"},
                 {9223372036854775807.0, "922.33亿亿"},
                 // Past the largest unit the leading digits carry the rest of the value.
                 {1e32, "100000000亿亿亿"},
                 {double(ZelKeys::MaxCurrency), "340282346638528亿亿亿"}});
}

TEST(ZelKeysFormat, OtherLanguagesGroupAsTheirCultureAndUseEnglishUnits) {
    // The culture only affects the grouped form below 10000. German writes 1234 as 1.234, yet
    // 12345 still uses a dot as the decimal point in 12.34K. French groups with a no-break space,
    // so an ordinary space here would fail the comparison.
    ExpectForms(SystemLanguage::German, {{1234, "1.234"}, {12345, "12.34K"}});
    ExpectForms(SystemLanguage::French, {{1234, "1\u00A0234"}, {1234567, "1.23M"}});
    ExpectForms(SystemLanguage::Japanese, {{9999, "9,999"}, {100000000, "100M"}});
    ExpectForms(SystemLanguage::Unknown, {{1000000, "1M"}});
}

TEST(ZelKeysFormat, LimitsAndNonNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    // The sign is kept through rounding and cutting, except that -0.4 becomes "0" and not "-0". An
    // infinity is shown as MaxCurrency with its sign, but a finite 1e160 isn't limited: AZ stands
    // for 10^156, so 10000 is left in front.
    ExpectForms(SystemLanguage::English, {{-5, "-5"},
                                          {-0.4, "0"},
                                          {-1234, "-1,234"},
                                          {-12345, "-12.34K"},
                                          {std::nan(""), "0"},
                                          {inf, "340.28L"},
                                          {-inf, "-340.28L"},
                                          {1e160, "10000AZ"}});
    ExpectForms(SystemLanguage::ChineseSimplified, {{-12345, "-1.23万"}});
    // Halves round away from zero on both sides; rounding to even would give 2 and -2 here.
    EXPECT_EQ(ZelKeys::GetWholeStr(2.5), "3");
    EXPECT_EQ(ZelKeys::GetWholeStr(-2.5), "-3");
    EXPECT_EQ(ZelKeys::GetWholeStr(-0.2), "0");
    EXPECT_EQ(ZelKeys::GetWholeStr(1234567), "1234567");
    EXPECT_EQ(ZelKeys::GetWholeStr(std::nan("")), "0");
}

TEST(ZelKeysFormat, DigitTextsWithUnits) {
    const auto& en = ZelKeys::EnNumArray();
    // Here first is the number of digits per unit step, last the most decimals and max the most
    // digits shown before decimals are dropped. "12345" with 3, 2, 5 splits into 12 and 345, takes
    // 34 and gives 12.34K. With max 2 the three whole digits of "123456" leave no room for
    // decimals, but they are not cut themselves. A step of 0 or less returns the digits unchanged.
    // Zeros are kept here, so "1000" gives 1.00K.
    struct Case {
        const char* digits;
        int first, last, max;
        const char* text;
    };
    const Case cases[] = {
        {"12345", 3, 2, 5, "12.34K"},   {"1000", 3, 2, 5, "1.00K"},     {"100", 3, 2, 5, "100"},
        {"1000", 0, 2, 5, "1000"},      {"1000", -1, 2, 5, "1000"},     {"123456789", 3, 2, 5, "123.45M"},
        {"1234", 3, 0, 5, "1K"},        {"123456", 3, 2, 2, "123K"},    {"1234567", 3, 2, 9, "1.23M"},
        {"", 3, 2, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZelKeys::GetEnStringStr(c.digits, c.first, c.last, c.max, en), c.text)
            << c.digits << " " << c.first << " " << c.last << " " << c.max;
    // A step of 4 has to go with the Chinese table, since its units are 10000 apart: 1 and 2345
    // give 1.23万.
    EXPECT_EQ(ZelKeys::GetEnStringStr("12345", 4, 2, 5, ZelKeys::CnNumArray()), "1.23万");
}

TEST(ZelKeysFormat, GroupedTextsShortened) {
    // The overload tested below is given no language, so the system language is set first to make
    // the result predictable.
    engine::Application::SetSystemLanguage(SystemLanguage::English);
    struct Case {
        const char* grouped;
        const char* text;
    };
    // At most two groups stay and each dropped group moves one unit up: 12,345,678,901 loses two
    // groups and becomes 12,345M. The dropped digits aren't rounded in. Text without commas has no
    // groups to drop and comes back as it is.
    const Case cases[] = {{"1,234", "1,234"},
                          {"123,456", "123,456"},
                          {"1,234,567", "1,234K"},
                          {"12,345,678,901", "12,345M"},
                          {"1234567890", "1234567890"}};
    for (const Case& c : cases) EXPECT_EQ(ZelKeys::GetStringStr(std::string(c.grouped), 0), c.text) << c.grouped;
}

TEST(ZelKeysFormat, ShortFormsReadBack) {
    struct Case {
        SystemLanguage language;
        const char* text;
        float value;
    };
    // Units match in either case and only those of the given language count, so 12.3K reads as 0
    // in Chinese. A unit without a number is 0 as well. AA is the 27th unit, 1000^27 or 10^81,
    // which no float can hold, hence MaxCurrency. Taking only the final A would leave "1A", which
    // isn't a number.
    const Case cases[] = {
        {SystemLanguage::English, "12.3K", 12300},
        {SystemLanguage::English, "1.5m", 1.5e6f},
        {SystemLanguage::English, "2B", 2e9f},
        {SystemLanguage::English, "1c", 1e12f},
        {SystemLanguage::English, "1,234", 1234},
        {SystemLanguage::English, " 7 ", 7},
        {SystemLanguage::English, "abc", 0},
        {SystemLanguage::English, "k", 0},
        {SystemLanguage::English, "", 0},
        // The longer unit wins over the single letter it ends with; the result stays a float.
        {SystemLanguage::English, "1AA", ZelKeys::MaxCurrency},
        {SystemLanguage::ChineseSimplified, "1.2万", 12000},
        {SystemLanguage::ChineseSimplified, "3亿", 3e8f},
        {SystemLanguage::ChineseSimplified, "2万亿", 2e12f},
        {SystemLanguage::ChineseSimplified, "12.3K", 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ZelKeys::GetValueFromStr(c.text, c.language), c.value) << c.text;
}

TEST(ComParseTest, ToFloat) {
    struct Case {
        const char* text;
        float value;
    };
    // The whole text must be one plain decimal number, apart from blanks around it. Forms that
    // strtof would accept, such as nan, inf and 0x10, give 0, and so does 1e39, which is beyond
    // the float range.
    const Case cases[] = {{"1.5", 1.5f}, {" -2 ", -2}, {"+3", 3}, {"1e3", 1000}, {"abc", 0}, {"", 0},
                          {"1.5x", 0},   {"1e39", 0},  {"nan", 0}, {"inf", 0},   {"++1", 0}, {"0x10", 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ComParse::ToFloat(c.text), c.value) << c.text;
}

TEST(ComParseTest, PercentToInt) {
    struct Case {
        const char* text;
        int value;
    };
    // Percent signs are optional and may stand on both sides, but blanks inside the number and
    // fractions are refused. A value outside int gives 0 instead of the nearest limit: 2147483647
    // still fits, one more doesn't.
    const Case cases[] = {{"35%", 35},         {"%", 0},           {"12.5%", 0},         {" 20% ", 20},
                          {"-20%", -20},       {"%%7%", 7},        {"35", 35},           {"abc", 0},
                          {"", 0},             {"+5%", 5},         {"2147483647%", INT_MAX}, {"2147483648%", 0},
                          {"-2147483649%", 0}, {"1 0%", 0}};
    for (const Case& c : cases) EXPECT_EQ(ComParse::PercentToInt(c.text), c.value) << c.text;
}

class ZelKeysStoreTest : public StoreFixture {};

TEST_F(ZelKeysStoreTest, KeysFollowTheChapterOfTheirCurrency) {
    // Level 7 is picked to differ from 1, so that the two kinds of currency can be told apart.
    // Gold, Gem and Popularity stay at chapter 1 even when 3 is asked for; Car and Box follow the
    // current level unless a chapter is given.
    GameData::Instance().SetCurLevel(7);
    EXPECT_EQ(ZelKeys::GetCurrencyKey("Gold"), "ComCurrencyAm_Gold_1");
    EXPECT_EQ(ZelKeys::GetCurrencyKey("Gem"), "ComCurrencyAm_Gem_1");
    EXPECT_EQ(ZelKeys::GetCurrencyKey("Popularity"), "ComCurrencyAm_Popularity_1");
    EXPECT_EQ(ZelKeys::GetCurrencyKey("Car"), "ComCurrencyAm_Car_7");
    EXPECT_EQ(ZelKeys::GetCurrencyKey("Car", 3), "ComCurrencyAm_Car_3");
    EXPECT_EQ(ZelKeys::GetCurrencyKey("Gold", 3), "ComCurrencyAm_Gold_1");
    EXPECT_EQ(ZelKeys::GetAllEarnCurrencyKey("Gem"), "AllEarn_Gem_1");
    EXPECT_EQ(ZelKeys::GetAllCostCurrencyKey("Box"), "AllCost_Box_7");
    EXPECT_EQ(ZelKeys::GetSpendCountKey("Gem"), "SpendCount_Gem");
    EXPECT_EQ(ZelKeys::GetNotEnoughKey("Gem"), "txt_tip_notenough_gem");
    EXPECT_EQ(ZelKeys::GetNotEnoughKey("RefitKey"), "txt_tip_notenough_refitkey");

    struct Icon {
        const char* name;
        const char* postfix;
        const char* path;
    };
    // A name without an icon of its own comes back unchanged and without the postfix, as Car with
    // "big" shows.
    const Icon icons[] = {{"Gold", "", "Icons/icon_dollar"},       {"Gold", "big", "Icons/icon_dollar_big"},
                          {"Gem", "", "Icons/ico_parts"},          {"Popularity", "s", "Icons/ico_fame_s"},
                          {"Box", "", "Icons/ico_box_daily"},      {"Car", "big", "Car"}};
    for (const Icon& i : icons) EXPECT_EQ(ZelKeys::GetCurrencyIcon(i.name, i.postfix), i.path) << i.name;
}

TEST_F(ZelKeysStoreTest, BalancesStayWithinTheirRange) {
    GameData::Instance().SetCurLevel(7);
    EXPECT_EQ(ZelKeys::GetCurrency("Gold"), 0);
    ZelKeys::SetCurrency("Gold", 250.5f);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("ComCurrencyAm_Gold_1"), 250.5f);
    EXPECT_FLOAT_EQ(ZelKeys::GetCurrency("Gold"), 250.5f);

    // Out-of-range amounts are moved to the nearest limit, 0 or MaxCurrency. NaN has no nearest
    // limit, so the call below logs it and leaves the previous balance in place.
    ZelKeys::SetCurrency("Gold", -5);
    EXPECT_EQ(ZelKeys::GetCurrency("Gold"), 0);
    ZelKeys::SetCurrency("Gold", std::numeric_limits<float>::infinity());
    EXPECT_EQ(ZelKeys::GetCurrency("Gold"), ZelKeys::MaxCurrency);
    {
        LogCapture log;
        ZelKeys::SetCurrency("Gold", std::nanf(""));
        EXPECT_TRUE(log.Contains("not a number"));
    }
    EXPECT_EQ(ZelKeys::GetCurrency("Gold"), ZelKeys::MaxCurrency);

    // A damaged stored value reads as an amount the game can show.
    engine::Prefs::SetFloat("ComCurrencyAm_Gem_1", -40);
    EXPECT_EQ(ZelKeys::GetCurrency("Gem"), 0);

    // A total is a currency of its own, kept per chapter.
    ZelKeys::SetCurrency(ZelKeys::GetAllEarnCurrencyKey("Gold"), 12);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("ComCurrencyAm_AllEarn_Gold_1_7"), 12);
}

}  // namespace
