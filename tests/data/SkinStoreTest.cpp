/*
 * Checks the skin bookkeeping of GameData by comparing what its calls return with what they leave
 * in engine::Prefs. Unlocked skins are kept per type as one string of entries such as
 * "tag_1,tag_12,", while the chosen skin, the coins and the container progress are integers.
 * Several tests write a raw value to Prefs and then ask GameData, so its answers have to follow
 * the store as it is at the time of the call. InitSkinData runs first where a test needs skin 1
 * unlocked and does not store it itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/GameSkinSnapshot.h"
#include "engine/core/TextAssets.h"
#include "engine/platform/Prefs.h"
#include "support/EngineFixture.h"
#include "support/StoreFixture.h"

namespace {

constexpr const char* kBallKey = "UnlockedSkinType_ball";
constexpr const char* kContainerKey = "UnlockedSkinType_container";

// An empty store of its own and a resources root without level tables.
class SkinStoreTest : public StoreFixture {
protected:
    // The fallback text keeps a key that was not written apart from one that holds an empty
    // string.
    static std::string Stored(const char* pKey) { return engine::Prefs::GetString(pKey, "<missing>"); }
    // Keeps the captured order, so comparing the whole vector checks the number and order of the
    // messages as well as their text.
    static std::vector<std::string> Lines(const LogCapture& pLog, engine::LogLevel pLevel) {
        std::vector<std::string> out;
        for (const auto& [level, text] : pLog.lines)
            if (level == pLevel) out.push_back(text);
        return out;
    }
};

TEST_F(SkinStoreTest, FirstStartUnlocksSkinOneOfEachTypeAndTheSecondOnlyLogs) {
    LogCapture first;
    data.InitSkinData();
    EXPECT_EQ(Stored(kBallKey), "tag_1,");
    EXPECT_EQ(Stored(kContainerKey), "tag_1,");
    EXPECT_EQ(data.GetCurSkinByType(GameData::BallType), 1);
    EXPECT_EQ(data.GetCurSkinByType(GameData::ContainerType), 1);
    // Both lines report the normal path: information, not errors.
    EXPECT_EQ(Lines(first, engine::LogLevel::Info), (std::vector<std::string>{"当前解锁皮肤类型ball: tag_1, 总共解锁了：tag_1,",
                                                                           "当前解锁皮肤类型container: tag_1, 总共解锁了：tag_1,"}));
    EXPECT_TRUE(Lines(first, engine::LogLevel::Error).empty());

    // A fresh capture, so the exact comparison below sees the messages of the second call without
    // those of the first.
    LogCapture second;
    data.InitSkinData();
    EXPECT_EQ(Stored(kBallKey), "tag_1,");
    EXPECT_EQ(Stored(kContainerKey), "tag_1,");
    EXPECT_EQ(Lines(second, engine::LogLevel::Info),
              (std::vector<std::string>{"皮肤已经解锁类型ball里: 1", "皮肤已经解锁类型container里: 1"}));
    EXPECT_TRUE(Lines(second, engine::LogLevel::Error).empty());
}

TEST_F(SkinStoreTest, InitGameUnlocksTheStarterSkins) {
    LogCapture log;  // the missing level tables are reported, not fatal
    data.InitGame();
    EXPECT_EQ(Stored(kBallKey), "tag_1,");
    EXPECT_EQ(Stored(kContainerKey), "tag_1,");
}

// The second unlock of 12 finds its entry and leaves the string as it was, so the order is that of
// the first unlocks: 1, 12, 2. Sorting the entries or appending blindly would both fail here.
TEST_F(SkinStoreTest, UnlocksAppendInOrderAndAreFoundByWholeEntry) {
    LogCapture log;
    data.InitSkinData();
    data.UnlockSkin("ball", 12);
    data.UnlockSkin("ball", 2);
    data.UnlockSkin("ball", 12);
    EXPECT_EQ(Stored(kBallKey), "tag_1,tag_12,tag_2,");
    EXPECT_EQ(Stored(kContainerKey), "tag_1,");
    EXPECT_TRUE(log.Contains("皮肤已经解锁类型ball里: 12"));
    EXPECT_EQ(data.UnlockedSkins("ball"), (std::vector<int>{1, 12, 2}));
    EXPECT_EQ(data.UnlockedSkinCount("ball"), 3);

    struct Case {
        const char* stored;
        int skin;
        bool unlocked;
    };
    // An entry matches as a whole number: "tag_1" is a prefix of "tag_12,", yet skin 1 counts as
    // locked there. A last entry without its comma still counts, and empty or malformed text means
    // locked.
    const Case cases[] = {
        {"tag_1,tag_12,tag_2,", 2, true},
        {"tag_1,tag_12,tag_2,", 3, false},
        {"tag_1,tag_12,tag_2,", 12, true},
        // Skin 1 missing (an emptied store that won a skin first): "tag_12," must not count.
        {"tag_12,", 1, false},
        {"tag_10,tag_11,", 1, false},
        {"tag_5", 5, true},
        {"", 1, false},
        {"garbage", 1, false},
    };
    for (const Case& c : cases) {
        engine::Prefs::SetString(kBallKey, c.stored);
        EXPECT_EQ(data.IsSkinUnlocked("ball", c.skin), c.unlocked) << c.stored << " skin " << c.skin;
    }

    // Skin 1 still unlocks after skin 12; a last entry without its comma keeps apart.
    engine::Prefs::SetString(kBallKey, "tag_12,");
    data.UnlockSkin("ball", 1);
    EXPECT_EQ(Stored(kBallKey), "tag_12,tag_1,");
    // Appending straight to this text would give "tag_5tag_6,", which holds neither entry in
    // readable form; the missing comma has to be added first.
    engine::Prefs::SetString(kBallKey, "tag_5");
    data.UnlockSkin("ball", 6);
    EXPECT_EQ(Stored(kBallKey), "tag_5,tag_6,");
}

// InitSkinData is not called, so the default of 1 comes from the getter and not from a stored
// value. Setting a skin does not unlock it, and the two types use separate keys.
TEST_F(SkinStoreTest, TheChosenSkinIsStoredUncheckedAndDefaultsToOne) {
    EXPECT_EQ(data.GetCurSkinByType("ball"), 1);
    data.SetCurSkinByType("ball", 7);
    EXPECT_FALSE(data.IsSkinUnlocked("ball", 7));
    EXPECT_EQ(engine::Prefs::GetInt("CurSkinForball"), 7);
    EXPECT_EQ(data.GetCurSkinByType("ball"), 7);
    EXPECT_EQ(data.GetCurSkinByType("container"), 1);
    data.SetCurSkinByType("container", 3);
    EXPECT_EQ(engine::Prefs::GetInt("CurSkinForcontainer"), 3);
}

TEST_F(SkinStoreTest, BallPriceAndUnlockHint) {
    LogCapture log;
    data.InitSkinData();
    struct Case {
        int extraBallSkins;  // unlocked besides skin 1
        int coins;
        bool newContainer;
        int price;  // with a base price of 10
        bool hint;
    };
    // The price is the base plus 50 for each ball skin beyond the first: 10 + 1 * 50 = 60, 10 + 11
    // * 50 = 560. The hint needs coins of at least that price, or a new container. With 11 extra
    // skins nothing is left to buy, so 999 coins give no hint although they exceed 560.
    const Case cases[] = {
        {0, 0, false, 10, false}, {0, 9, false, 10, false}, {0, 10, false, 10, true},     {1, 59, false, 60, false},
        {1, 60, false, 60, true}, {0, 0, true, 10, true},   {11, 999, false, 560, false}, {11, 0, true, 560, true},
    };
    for (const Case& c : cases) {
        // Drops the unlocks of the previous row, which would otherwise raise the price. The loop
        // then adds skins 2 up to 1 + extraBallSkins, ending at 12 for the largest row.
        engine::Prefs::SetString(kBallKey, "tag_1,");
        for (int skin = 2; skin < 2 + c.extraBallSkins; ++skin) data.UnlockSkin("ball", skin);
        engine::Prefs::SetInt("GameCointNum", c.coins);
        data.SetHaveNewContainer(c.newContainer);
        EXPECT_EQ(data.NextBallSkinPrice(10), c.price) << c.extraBallSkins << " extra skins";
        EXPECT_EQ(data.UnlockHintShown(10), c.hint) << c.extraBallSkins << " extra, " << c.coins << " coins";
    }
}

TEST_F(SkinStoreTest, ContainerProgressWrapsAtOneHundred) {
    struct Case {
        int stored;
        int add;
        int after;
        bool gift;
    };
    // Reaching 100 gives the gift and carries the rest over: 90 + 35 = 125 leaves 25. A negative
    // amount adds nothing. A start outside the range counts as its nearest end: 150 as 99, so 99 +
    // 10 = 109 leaves 9, and -40 as 0, so 10 is left.
    const Case cases[] = {
        {0, 30, 30, false},   {70, 29, 99, false}, {70, 30, 0, true},    {90, 35, 25, true},
        {50, -20, 50, false}, {150, 10, 9, true},  {-40, 10, 10, false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        data.SetUnlockContainerProgress(c.stored);
        EXPECT_EQ(data.AddUnlockContainerProgress(c.add), c.gift) << c.stored << " + " << c.add;
        EXPECT_EQ(engine::Prefs::GetInt("UnlockContainerProgress"), c.after) << c.stored << " + " << c.add;
    }
}

TEST_F(SkinStoreTest, AContainerGiftUnlocksEachLockedSkinOnceThenNothing) {
    LogCapture log;
    data.InitSkinData();
    // The fixed seed makes the run repeatable, but the test names no winning skin and checks just
    // range and uniqueness, so it does not depend on how the generator's numbers are mapped to
    // skins.
    std::mt19937 random(7);
    std::set<int> won;
    for (int i = 0; i < GameData::MaxContainerSkins - 1; ++i) {
        // Cleared in each round, so that the marker found set below must come from this win and
        // not from an earlier one.
        data.SetHaveNewContainer(false);
        const int skin = data.WinRandomContainerSkin(random);
        ASSERT_GE(skin, 2);
        ASSERT_LE(skin, 12);
        EXPECT_TRUE(won.insert(skin).second) << "skin " << skin << " won twice";
        EXPECT_EQ(data.GetCurSkinByType("container"), skin);
        EXPECT_TRUE(data.HaveNewContainer());
    }
    EXPECT_EQ(data.UnlockedSkinCount("container"), 12);
    // With the 12 skins unlocked the draw returns 0, which is no skin number, and must leave both
    // the stored string and the marker untouched.
    data.SetHaveNewContainer(false);
    const std::string before = Stored(kContainerKey);
    EXPECT_EQ(data.WinRandomContainerSkin(random), 0);
    EXPECT_EQ(Stored(kContainerKey), before);
    EXPECT_FALSE(data.HaveNewContainer());
}

TEST_F(SkinStoreTest, SnapshotListsChosenAndUnlockedSkinsAndProgress) {
    LogCapture log;
    data.InitSkinData();
    data.UnlockSkin("ball", 9);
    data.UnlockSkin("container", 4);
    data.SetCurSkinByType("ball", 9);
    data.SetUnlockContainerProgress(40);
    // The section is created as an object because AddTo adds named entries to what it is given.
    // Container skin 4 is unlocked but not chosen, which shows that "skins" reports the choice and
    // "unlocked" the whole list.
    nlohmann::json section = nlohmann::json::object();
    GameSkinSnapshot::AddTo(data, section);
    EXPECT_EQ(section["skins"], (nlohmann::json{{"ball", 9}, {"container", 1}}));
    EXPECT_EQ(section["unlocked"], (nlohmann::json{{"ball", {1, 9}}, {"container", {1, 4}}}));
    EXPECT_EQ(section["unlock_progress"], 40);
}

}  // namespace
