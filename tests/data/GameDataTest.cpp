/*
 * Pins down how GameData reads and writes its preferences: defaults for missing keys, limits on
 * read and write, and survival of odd stored values. The tests seed a key directly, call an
 * accessor, then look at both the answer and the raw key, which tells a limit applied on reading
 * from one applied on writing. InitGame and InitCommonData each add one to the same session
 * counter, so tests that call both seed it again in between. LogCapture collects the lines logged
 * while it is in scope, so where it is declared decides what gets counted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "data/GameData.h"
#include "engine/core/TextAssets.h"
#include "engine/platform/Prefs.h"
#include "support/EngineFixture.h"
#include "support/StoreFixture.h"

namespace {

class GameDataTest : public StoreFixture {};

// The final look at the store comes after the getters, so it also shows that falling back to a
// default writes nothing.
TEST_F(GameDataTest, EmptyStoreReadsTheDefaults) {
    EXPECT_EQ(data.SessionNum(), 0);
    EXPECT_EQ(data.TotalTime(), 0);
    EXPECT_EQ(data.VersionCode(), "0.0.1");
    EXPECT_TRUE(data.EnableShake());
    EXPECT_TRUE(data.EnableBgMusic());
    EXPECT_TRUE(data.EnableEffectMusic());
    EXPECT_EQ(data.CurLevel(), 1);
    EXPECT_EQ(data.CurFtueStep(), 0);
    EXPECT_EQ(data.CurFtueRecord(), "");
    EXPECT_EQ(data.GameCurLevel(), 1);
    EXPECT_EQ(data.GamePlayedType(), "Normal");
    EXPECT_EQ(data.CurCoins(), 0);
    EXPECT_FALSE(data.HaveNewContainer());
    EXPECT_EQ(data.UnlockContainerProgress(), 0);
    // Nothing is read or written while the object is built.
    EXPECT_TRUE(engine::Prefs::All().empty());
}

TEST_F(GameDataTest, ANewObjectHasNoLevelsAndTheFixedTables) {
    // The highest level is 1 even while the level map is empty.
    EXPECT_EQ(data.MaxLevel(), 1);
    EXPECT_TRUE(data.AllLevelDic.empty());
    EXPECT_EQ(data.FtueStepList, (std::vector<std::int32_t>{1, 3, 1, 3, 2, 1, 2, 3, 2, 1, 2, 3}));
    EXPECT_EQ(data.FtuePosArray[0], engine::Vector3(-170, -245, 0));
    EXPECT_EQ(data.FtuePosArray[2], engine::Vector3(170, -245, 0));
    // The key is the number of containers, and each layout holds exactly that many positions.
    for (int n = 3; n <= 15; ++n) EXPECT_EQ(data.ContainerPosDic.at(n).size(), static_cast<std::size_t>(n));
    EXPECT_EQ(data.ContainerPosDic.at(9)[7], engine::Vector3(2.48f, 0, 3));
    EXPECT_EQ(data.ContainerPosDic.at(11)[0], engine::Vector3(-3, 0, -4));
    EXPECT_EQ(data.ContainerPosDic.at(15)[14], engine::Vector3(4.96f, 0, 10.5f));
    EXPECT_EQ(data.ContainerPosDic.at(4)[0], engine::Vector3(-4.5f, 0, -1));
}

TEST_F(GameDataTest, LevelsAreClampedToAtLeastOne) {
    struct Case {
        int set;
        int read;
    };
    for (const Case c : {Case{0, 1}, Case{-7, 1}, Case{INT_MIN, 1}, Case{1, 1}, Case{42, 42}, Case{INT_MAX, INT_MAX}}) {
        data.SetCurLevel(c.set);
        EXPECT_EQ(data.CurLevel(), c.read) << c.set;
        // The raw key already holds the limited value, so -7 is stored as 1 and not merely read as
        // 1.
        EXPECT_EQ(engine::Prefs::GetInt("curLevel"), c.read) << c.set;
        data.SetGameCurLevel(c.set);
        EXPECT_EQ(engine::Prefs::GetInt("curSelectLevel"), c.read) << c.set;
    }
    // Writing past the setter leaves -3 in the store, so here the getter alone must raise it to 1.
    engine::Prefs::SetInt("curLevel", -3);
    EXPECT_EQ(data.CurLevel(), 1);
}

TEST_F(GameDataTest, BoolsReadTrueOnlyForAStoredOne) {
    struct Flag {
        const char* key;
        bool byDefault;
        // Wrapping the accessors lets one loop serve the four flags, whose keys do not all match
        // their method names.
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    const Flag flags[] = {
        {"EnableShake", true, [&] { return data.EnableShake(); }, [&](bool v) { data.SetEnableShake(v); }},
        {"EnableBgAudio", true, [&] { return data.EnableBgMusic(); }, [&](bool v) { data.SetEnableBgMusic(v); }},
        {"EnableEffectAudio", true, [&] { return data.EnableEffectMusic(); },
         [&](bool v) { data.SetEnableEffectMusic(v); }},
        {"HaveNewContainer", false, [&] { return data.HaveNewContainer(); },
         [&](bool v) { data.SetHaveNewContainer(v); }},
    };
    for (const auto& f : flags) {
        engine::Prefs::DeleteKey(f.key);
        EXPECT_EQ(f.get(), f.byDefault) << f.key << " missing";
        // The default covers only a missing key: a stored 2 or -1 reads false even for a flag that
        // defaults to true.
        for (const auto& [stored, read] : {std::pair{2, false}, {0, false}, {1, true}, {-1, false}}) {
            engine::Prefs::SetInt(f.key, stored);
            EXPECT_EQ(f.get(), read) << f.key << " = " << stored;
        }
        f.set(true);
        EXPECT_EQ(engine::Prefs::GetInt(f.key), 1) << f.key;
        f.set(false);
        EXPECT_EQ(engine::Prefs::GetInt(f.key), 0) << f.key;
    }
}

TEST_F(GameDataTest, AddCoinsKeepsTheBalanceInRange) {
    struct Case {
        int balance;
        int amount;
        int result;
    };
    // The sum is held between 0 and INT_MAX: 300 - 500 gives 0, and INT_MAX - 1 + 5 stops at
    // INT_MAX where a plain int sum would overflow.
    for (const Case c : {Case{300, -500, 0}, Case{300, 0, 300}, Case{300, 25, 325}, Case{0, -1, 0},
                         Case{INT_MAX - 1, 5, INT_MAX}, Case{10, INT_MIN, 0}}) {
        engine::Prefs::SetInt("GameCointNum", c.balance);
        data.AddCoins(c.amount);
        // The fallback -99 tells a missing key from a stored 0.
        EXPECT_EQ(engine::Prefs::GetInt("GameCointNum", -99), c.result) << c.balance << " + " << c.amount;
        EXPECT_EQ(data.CurCoins(), c.result);
    }
}

TEST_F(GameDataTest, EachInitGameCountsOneSession) {
    LogCapture log;  // the missing level tables are reported, not fatal
    data.InitGame();
    EXPECT_EQ(data.SessionNum(), 1);
    EXPECT_EQ(data.MaxLevel(), 1);
    // A second object shares nothing with the first but the store, so its count of 2 must have
    // come from there.
    GameData nextProcess;
    nextProcess.InitGame();
    EXPECT_EQ(nextProcess.SessionNum(), 2);
}

TEST_F(GameDataTest, InstallTimeIsStoredOnceAndParsedBack) {
    data.InitCommonData();
    EXPECT_EQ(data.SessionNum(), 1);
    ASSERT_TRUE(engine::Prefs::HasKey(GameData::InstallTimeTimeKey));

    // A known text replaces the one just written; the second call must leave it alone.
    engine::Prefs::SetString(GameData::InstallTimeTimeKey, "2024-03-05 14:30:00");
    data.InitCommonData();
    EXPECT_EQ(engine::Prefs::GetString(GameData::InstallTimeTimeKey), "2024-03-05 14:30:00");
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024. With tm_isdst at
    // -1, mktime works out daylight saving itself, and the stored text is thus taken as local
    // time.
    std::tm expected{};
    expected.tm_year = 124;
    expected.tm_mon = 2;
    expected.tm_mday = 5;
    expected.tm_hour = 14;
    expected.tm_min = 30;
    expected.tm_isdst = -1;
    EXPECT_EQ(data.InstallTime(), std::chrono::system_clock::from_time_t(std::mktime(&expected)));
}

TEST_F(GameDataTest, CountersAndStoredValuesAtTheLimitsStayInRange) {
    LogCapture log;
    struct Case {
        int stored;
        int afterStart;
    };
    // A negative count starts over, so -5 becomes 1, while INT_MAX stays where it is instead of
    // wrapping.
    for (const Case c : {Case{INT_MAX, INT_MAX}, Case{INT_MAX - 1, INT_MAX}, Case{-5, 1}, Case{INT_MIN, 1}}) {
        engine::Prefs::SetInt("GameSessionNum", c.stored);
        data.InitGame();
        EXPECT_EQ(engine::Prefs::GetInt("GameSessionNum"), c.afterStart) << c.stored;
        // Seeded again because InitGame has already moved the counter.
        engine::Prefs::SetInt("GameSessionNum", c.stored);
        data.InitCommonData();
        EXPECT_EQ(engine::Prefs::GetInt("GameSessionNum"), c.afterStart) << c.stored;
    }
    engine::Prefs::SetInt("GameTotalTime", -3);
    EXPECT_EQ(data.TotalTime(), 0);
    EXPECT_EQ(GameData::SaturatingAdd(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(GameData::SaturatingAdd(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(GameData::SaturatingAdd(-4, 6), 2);

    struct Progress {
        int stored;
        int read;
        int step;
        bool gift;
        int after;
    };
    // The stored value is first brought into 0 to 99, then the step is added; reaching 100 earns
    // the gift and the remainder stays. So INT_MAX reads as 99, 99 + 20 = 119 gives the gift and
    // leaves 19, while 0 + 20 gives none. The last case reduces INT_MAX by 100 before adding, so
    // the expected value does not overflow: (50 + 47) % 100 = 97.
    for (const Progress c : {Progress{INT_MAX, 99, 20, true, 19}, Progress{INT_MIN, 0, 20, false, 20},
                             Progress{-50, 0, 30, false, 30}, Progress{100, 99, 1, true, 0},
                             Progress{50, 50, INT_MAX, true, (50 + INT_MAX % 100) % 100}}) {
        engine::Prefs::SetInt("UnlockContainerProgress", c.stored);
        EXPECT_EQ(data.UnlockContainerProgress(), c.read) << c.stored;
        EXPECT_EQ(data.AddUnlockContainerProgress(c.step), c.gift) << c.stored;
        EXPECT_EQ(data.UnlockContainerProgress(), c.after) << c.stored;
    }
}

TEST_F(GameDataTest, StoredTextIsReadAsItsNumberAndAnUnreadableValueIsKept) {
    // A store seeded by hand or by another tool as text.
    engine::Prefs::SetString("curLevel", "57");
    EXPECT_EQ(data.CurLevel(), 57);
    // Writing through the setter turns the text into a real integer, 58.
    data.SetCurLevel(data.CurLevel() + 1);
    EXPECT_EQ(engine::Prefs::GetInt("curLevel"), 58);

    LogCapture log;
    engine::Prefs::SetString("GameCointNum", "lots");
    EXPECT_EQ(data.CurCoins(), 0);
    EXPECT_EQ(data.CurCoins(), 0);
    EXPECT_EQ(engine::Prefs::GetString("GameCointNum"), "lots") << "reading never replaces the stored value";
    // Two reads of the same bad value produce one line, not two.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("GameCointNum"), std::string::npos) << log.lines[0].second;
}

TEST_F(GameDataTest, InstallTimeOutsideTheClocksRangeReadsAsNow) {
    // A 64-bit nanosecond clock reaches about 292 years either side of 1970, so 2300 is already
    // too late and 1000 too early. The last text fails as a date altogether.
    for (const char* stored : {"9999-12-31 23:59:59", "1000-01-01 00:00:00", "2300-01-01 00:00:00", "not a date"}) {
        LogCapture log;
        engine::Prefs::SetString(GameData::InstallTimeTimeKey, stored);
        // The fallback cannot be compared exactly, so it is bracketed between two clock readings.
        const auto before = std::chrono::system_clock::now();
        const auto read = data.InstallTime();
        EXPECT_GE(read, before) << stored;
        EXPECT_LE(read, std::chrono::system_clock::now()) << stored;
        EXPECT_EQ(log.lines.size(), 1u) << stored;
        EXPECT_EQ(engine::Prefs::GetString(GameData::InstallTimeTimeKey), stored);
    }
}

}  // namespace
