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
    EXPECT_EQ(data.MaxLevel(), 1);
    EXPECT_TRUE(data.AllLevelDic.empty());
    EXPECT_EQ(data.FtueStepList, (std::vector<std::int32_t>{1, 3, 1, 3, 2, 1, 2, 3, 2, 1, 2, 3}));
    EXPECT_EQ(data.FtuePosArray[0], engine::Vector3(-170, -245, 0));
    EXPECT_EQ(data.FtuePosArray[2], engine::Vector3(170, -245, 0));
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
        EXPECT_EQ(engine::Prefs::GetInt("curLevel"), c.read) << c.set;
        data.SetGameCurLevel(c.set);
        EXPECT_EQ(engine::Prefs::GetInt("curSelectLevel"), c.read) << c.set;
    }
    engine::Prefs::SetInt("curLevel", -3);
    EXPECT_EQ(data.CurLevel(), 1);
}

TEST_F(GameDataTest, BoolsReadTrueOnlyForAStoredOne) {
    struct Flag {
        const char* key;
        bool byDefault;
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
    for (const Case c : {Case{300, -500, 0}, Case{300, 0, 300}, Case{300, 25, 325}, Case{0, -1, 0},
                         Case{INT_MAX - 1, 5, INT_MAX}, Case{10, INT_MIN, 0}}) {
        engine::Prefs::SetInt("GameCointNum", c.balance);
        data.AddCoins(c.amount);
        EXPECT_EQ(engine::Prefs::GetInt("GameCointNum", -99), c.result) << c.balance << " + " << c.amount;
        EXPECT_EQ(data.CurCoins(), c.result);
    }
}

TEST_F(GameDataTest, EachInitGameCountsOneSession) {
    LogCapture log;  // the missing level tables are reported, not fatal
    data.InitGame();
    EXPECT_EQ(data.SessionNum(), 1);
    EXPECT_EQ(data.MaxLevel(), 1);
    GameData nextProcess;
    nextProcess.InitGame();
    EXPECT_EQ(nextProcess.SessionNum(), 2);
}

TEST_F(GameDataTest, InstallTimeIsStoredOnceAndParsedBack) {
    data.InitCommonData();
    EXPECT_EQ(data.SessionNum(), 1);
    ASSERT_TRUE(engine::Prefs::HasKey(GameData::InstallTimeTimeKey));

    engine::Prefs::SetString(GameData::InstallTimeTimeKey, "2024-03-05 14:30:00");
    data.InitCommonData();
    EXPECT_EQ(engine::Prefs::GetString(GameData::InstallTimeTimeKey), "2024-03-05 14:30:00");
    std::tm expected{};
    expected.tm_year = 124;
    expected.tm_mon = 2;
    expected.tm_mday = 5;
    expected.tm_hour = 14;
    expected.tm_min = 30;
    expected.tm_isdst = -1;
    EXPECT_EQ(data.InstallTime(), std::chrono::system_clock::from_time_t(std::mktime(&expected)));
}

}  // namespace
