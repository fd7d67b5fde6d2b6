/*
 * Plays the end of a level: the win sequence, the result screen with its coins, multiplier, gift
 * and progress bar, and the start of the next level. Most tests skip the win itself: Open loads
 * the scene on level 5, raises the stored level to 6 and creates the popup, while two tests play
 * the winning move through the pointer. Rewards are counted as differences in the stored coins,
 * and a kill of the game is imitated by loading the scene again on the same data. The pending
 * reward in the preferences links the two runs and must lead to one payment.
 */
#include <gtest/gtest.h>

#include <climits>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/GameEvents.h"
#include "data/GameData.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/player/SceneQuery.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameBallContainerControl.h"
#include "game/GameManager.h"
#include "game/GameResources.h"
#include "game/GameResultPopup.h"
#include "game/GameResultTemplates.h"
#include "game/GameScene.h"
#include "support/GameFixture.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelDialogManager.h"
#include "ui/ZelWidgetTemplates.h"

namespace {

// Frames from opening the screen until its progress fill has ended (3.0 s without the gift).
constexpr int kUntilSettled = 200;

// The game scene on level 5 (stored level 6, as after winning level 5) with the level table
// settings given by the test, and the level numbers every SelectLevelAc carried.
class ResultPopupTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameData& data = GameData::Instance();
        // GameData is a singleton, so settings and the watched flag of an earlier test are wiped
        // here.
        data.LevelGld_1_100 = GameGldBase{};
        data.HaveWatchedRv = false;
        data.InitSkinData();
        // Every level can be won in one move: the lone 1 of container 1 goes onto the three in
        // container 0, and container 2 is complete from the start.
        for (int level = 1; level <= 7; ++level) SetLevel(level, {{1, 1, 1}, {1}, {2, 2, 2, 2}});
        // The board generator and the result screen have separate random sources, so both are
        // seeded to make the drawn rewards repeat.
        GameManager::SeedRandom(3);
        GameResultPopup::SeedRandom(5);
        RegisterGameResources();
        RegisterWidgetTemplates();
        RegisterResultTemplates();
        RegisterGameScene();
        GameEvents::SelectLevelAc.Add(this, &m_Selected, [this](int pLevel) { m_Selected.push_back(pLevel); });
    }
    void TearDown() override {
        // Removed under the same pair of keys it was added with. The handler captures the fixture
        // and would otherwise be called after the fixture is gone.
        GameEvents::SelectLevelAc.Remove(this, &m_Selected);
        GameFixture::TearDown();
    }

    static void SetLevel(int pLevel, const std::vector<std::vector<int>>& pContainers) {
        GameData& data = GameData::Instance();
        auto& rows = data.AllLevelDic[pLevel];
        rows.clear();
        for (const auto& balls : pContainers) {
            GameGldBase::Cells row{std::to_string(pLevel), "", "", "", ""};
            // Cell 0 is the level number, so balls start at cell 1, and a container may list four
            // at most. Level 3 with {1} becomes "3", "1" and three blank cells.
            for (std::size_t i = 0; i < balls.size(); ++i) row[i + 1] = std::to_string(balls[i]);
            rows.push_back(std::make_shared<const GameGldBase::Row>(row));
        }
        // The maximum is raised if needed but not lowered, so levels can be set in any order.
        data.m_MaxLevel = std::max(data.m_MaxLevel, pLevel);
    }

    static void Settings(const std::string& pCoinGain, const std::string& pFill) {
        // Both values go into the table text as they stand, so a value that contains a comma must
        // bring its own quotes, as the coin range "10,20" does.
        GameData::Instance().LevelGld_1_100.Init("settings", "Unlock Ball Price,100\nCoin Gain Per Level," + pCoinGain +
                                                                 "\nUnlock Container F," + pFill + "\nLevelName\n");
    }

    // The scene on level 5 and the result screen opened over it, as after winning level 5.
    GameResultPopup* Open(int pProgress = 0) {
        GameData& data = GameData::Instance();
        data.SetCurLevel(5);
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        Frames(2);
        // The level is raised after the scene has loaded, as in a real win: the board on show is
        // still level 5 while the stored level is already 6.
        data.SetCurLevel(6);
        // Stored before the popup is created, because the popup takes its starting progress from
        // here.
        data.SetUnlockContainerProgress(pProgress);
        // Drops level selections made while the scene loaded, so the list holds just what the
        // result screen causes.
        m_Selected.clear();
        return ZelDialogManager::Instance->CreatePopup<GameResultPopup>(GameResultPopup::TemplatePath);
    }

    // The game scene started again on the same stored data, as the next start of the game
    // after a quit or a kill; pSettle lets it run its first frames.
    void StartAgain(bool pSettle) {
        // No Restart here: the stored coins, level and pending reward have to survive, since that
        // is what the callers test.
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        Frames(pSettle ? 30 : 2);
    }

    static engine::EventSystem* Events() { return engine::EventSystem::current(); }
    static int Coins() { return GameData::Instance().CurCoins(); }
    static bool IsOpen() { return ZelDialogManager::Instance->hasPopup(); }

    std::vector<int> m_Selected;
};

TEST_F(ResultPopupTest, CoinsArePaidExactlyOnceOnEveryPath) {
    enum class Act { Tap, CoinVideo, CoinNoReward, CoinVideoTwice, GiftVideo, GiftAllUnlocked, GiftNoReward, GiftThenCoin };
    // The amounts are coins on top of those held before the payment. A progress of 90 plus the 20%
    // fill passes 100 and offers the gift; from 0 the bar ends at 20% and the multiplier is
    // offered. paidBeforeClose separates rewards paid at once from the plain 15 coins, which are
    // paid on closing.
    struct Case {
        const char* what;
        Act act;
        int progress;
        int minPaid, maxPaid;
        bool paidBeforeClose;
    } const cases[] = {
        {"tap to continue", Act::Tap, 0, 15, 15, false},
        {"multiplier rewarded", Act::CoinVideo, 0, 30, 150, true},
        {"multiplier not rewarded", Act::CoinNoReward, 0, 15, 15, false},
        {"multiplier rewarded twice", Act::CoinVideoTwice, 0, 30, 150, true},
        {"gift with locked skins", Act::GiftVideo, 90, 15, 15, true},
        {"gift with every skin unlocked", Act::GiftAllUnlocked, 90, 17, 249, true},
        {"gift not rewarded", Act::GiftNoReward, 90, 15, 15, false},
        {"gift, then a late multiplier reward", Act::GiftThenCoin, 90, 15, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Settings("15", "20%");
        GameData& data = GameData::Instance();
        // Skin 1 is owned from the start, so unlocking from 2 upwards leaves the gift no skin to
        // give. It then pays extra coins, which is why that case expects more than 15.
        if (c.act == Act::GiftAllUnlocked)
            for (int skin = 2; skin <= GameData::MaxContainerSkins; ++skin) data.UnlockSkin(GameData::ContainerType, skin);
        GameResultPopup* popup = Open(c.progress);
        ASSERT_NE(popup, nullptr);
        // 200 frames are about 3.3 s, enough for the fill to end; before that the screen refuses
        // to close.
        Frames(kUntilSettled);
        ASSERT_EQ(popup->RewardCoin, 15);
        const int before = Coins();
        const int containerSkins = data.UnlockedSkinCount(GameData::ContainerType);

        switch (c.act) {
            case Act::Tap: break;
            case Act::CoinVideo: popup->OnRvCoinEvent(true); break;
            case Act::CoinNoReward: popup->OnRvCoinEvent(false); break;
            case Act::CoinVideoTwice:
                popup->OnRvCoinEvent(true);
                popup->OnRvCoinEvent(true);
                break;
            case Act::GiftVideo:
            case Act::GiftAllUnlocked: popup->OnRvGiftEvent(true); break;
            case Act::GiftNoReward: popup->OnRvGiftEvent(false); break;
            case Act::GiftThenCoin:
                popup->OnRvGiftEvent(true);
                popup->OnRvCoinEvent(true);
                break;
        }
        // The flag is set even when the video brought no reward; a plain tap leaves it alone.
        EXPECT_EQ(data.HaveWatchedRv, c.act != Act::Tap);
        Frames(180);
        const int beforeClose = Coins() - before;
        if (c.paidBeforeClose) {
            EXPECT_GE(beforeClose, c.minPaid);
            EXPECT_LE(beforeClose, c.maxPaid);
        } else {
            EXPECT_EQ(beforeClose, 0);
        }
        // The range alone would miss a double payment: twice 30 is 60 and still lies within 30 to
        // 150. The label shows the amount of one payment, so comparing it with the coins gained
        // reveals the second.
        if (c.act == Act::CoinVideo || c.act == Act::CoinVideoTwice) {
            EXPECT_EQ(beforeClose % 15, 0) << "factor × the level's coins";
            EXPECT_EQ(popup->MultiGainText.Get()->text(), std::to_string(beforeClose));
        }

        popup->ClickChildBtn("GrayBgBtn");
        Frames(30);
        EXPECT_FALSE(IsOpen());
        const int paid = Coins() - before;
        EXPECT_GE(paid, c.minPaid);
        EXPECT_LE(paid, c.maxPaid);
        if (c.paidBeforeClose) {
            EXPECT_EQ(paid, beforeClose) << "closing adds nothing more";
        }
        // One entry, so closing selects the stored level once, whatever was paid before.
        EXPECT_EQ(m_Selected, std::vector<int>{6});
        // A later start finds nothing left to pay.
        StartAgain(false);
        EXPECT_EQ(Coins() - before, paid);
        EXPECT_FALSE(engine::Prefs::HasKey(GameResultPopup::PendingRewardKey));

        // A late multiplier reward after the gift must neither add coins nor take the skin away.
        const bool skinWon = c.act == Act::GiftVideo || c.act == Act::GiftThenCoin;
        EXPECT_EQ(data.UnlockedSkinCount(GameData::ContainerType), containerSkins + (skinWon ? 1 : 0));
        if (skinWon) {
            const int current = data.GetCurSkinByType(GameData::ContainerType);
            EXPECT_NE(current, 1);
            EXPECT_TRUE(data.IsSkinUnlocked(GameData::ContainerType, current));
            EXPECT_TRUE(data.HaveNewContainer());
            EXPECT_TRUE(GameManager::Instance->UnlockBtnTip->activeSelf()) << "the unlock button's badge shows";
        }
    }
}

TEST_F(ResultPopupTest, ScreenThatNeverClosedPaysAtTheNextStartExactlyOnce) {
    // These are the moments at which the game may be killed, from an unpaid reward to one that is
    // paid but still recorded as pending.
    enum class Stop { WhileOpen, AfterMultiplier, AfterGift, AfterPaymentBeforeForgetting };
    struct Case {
        const char* what;
        Stop stop;
        int progress;
        int minTotal, maxTotal;
    } const cases[] = {
        {"stopped while waiting for a tap", Stop::WhileOpen, 0, 15, 15},
        {"stopped after the multiplier paid", Stop::AfterMultiplier, 0, 30, 150},
        {"stopped after the gift paid", Stop::AfterGift, 90, 15, 15},
        {"stopped between paying and forgetting the reward", Stop::AfterPaymentBeforeForgetting, 0, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Settings("15", "20%");
        GameResultPopup* popup = Open(c.progress);
        ASSERT_NE(popup, nullptr);
        const int before = Coins();
        Frames(kUntilSettled);
        // Copied while the screen waits, so that the last case can put this exact record back
        // after paying.
        const std::string pending = engine::Prefs::GetString(GameResultPopup::PendingRewardKey);
        EXPECT_FALSE(pending.empty()) << "the reward is kept while the screen is open";
        if (c.stop == Stop::AfterMultiplier) popup->OnRvCoinEvent(true);
        if (c.stop == Stop::AfterGift) popup->OnRvGiftEvent(true);
        // Imitates a kill between two writes: the 15 coins are added, yet the pending record is
        // still there. The next start has to recognise the payment and end at 15 in total, not 30.
        if (c.stop == Stop::AfterPaymentBeforeForgetting) {
            GameData::Instance().AddCoins(15);
            engine::Prefs::SetString(GameResultPopup::PendingRewardKey, pending);
        }
        Frames(180);

        // The settled start runs 30 frames, in which an unpaid reward is paid without opening the
        // result screen.
        StartAgain(true);
        const int total = Coins() - before;
        EXPECT_GE(total, c.minTotal);
        EXPECT_LE(total, c.maxTotal);
        EXPECT_FALSE(IsOpen());
        EXPECT_FALSE(engine::Prefs::HasKey(GameResultPopup::PendingRewardKey));
        StartAgain(true);
        EXPECT_EQ(Coins() - before, total) << "a second start pays nothing";
    }
}

TEST_F(ResultPopupTest, WinStoppedBeforeTheScreenOpensStillPays) {
    Settings("15", "10%");
    GameData& data = GameData::Instance();
    data.SetCurLevel(3);
    StartAgain(false);
    // A press held for one frame at the container's point on the screen, then half a second for
    // the ball to move before the next press.
    auto press = [this](int pContainer) {
        GameBallContainerControl* view = GameManager::Instance->m_AllContainerCtrl.at(pContainer).Get();
        engine::Input::FeedPointerPosition(*engine::SceneQuery::ScreenPoint(view->gameObject()));
        engine::Input::FeedPointerButton(true);
        Frames(1);
        engine::Input::FeedPointerButton(false);
        Frames(30);
    };
    // Lifts the single ball of container 1 and drops it onto the three of its colour in container
    // 0.
    press(1);
    press(0);
    ASSERT_EQ(data.CurLevel(), 4);
    // The result screen opens 2 s after the win, and at most half a second has passed since the
    // second press, so the restart below hits the gap between winning and the screen.
    ASSERT_FALSE(IsOpen()) << "still in the win sequence";

    StartAgain(true);
    EXPECT_EQ(Coins(), 15);
    EXPECT_EQ(GameManager::Instance->CurPlayLevel, 4);
    // The second start shows that the first one also removed the pending record.
    StartAgain(true);
    EXPECT_EQ(Coins(), 15);
}

TEST_F(ResultPopupTest, AllUnlockedGiftHidesTheNewSkinTip) {
    Settings("15", "20%");
    for (int skin = 2; skin <= GameData::MaxContainerSkins; ++skin)
        GameData::Instance().UnlockSkin(GameData::ContainerType, skin);
    GameResultPopup* popup = Open(90);
    Frames(kUntilSettled);
    popup->OnRvGiftEvent(true);
    Frames(60);
    // With nothing new to wear the tip stays hidden, the current skin remains 1, and the label
    // shows the coins paid in its place.
    EXPECT_FALSE(popup->UnlockedTipUi.Get()->activeSelf());
    EXPECT_EQ(GameData::Instance().GetCurSkinByType(GameData::ContainerType), 1);
    EXPECT_EQ(popup->UnlockCoinText.Get()->text(), "+" + std::to_string(popup->m_FinalRewardCoin));
}

TEST_F(ResultPopupTest, ProgressFillsToAtMostAFullBarAndWraps) {
    // The bar shows the sum up to 100, and the part beyond it is stored: 90 + 20 fills the bar,
    // offers the gift and keeps 10, while 95 + 5 is exactly full and keeps 0. Text that is no
    // number adds nothing, and blanks around a number are ignored. Stored values out of range act
    // like the nearest valid one: INT_MAX counts as 99, so 99 + 20 keeps 19, and negative values
    // count as 0. A huge fill counts as 100, so 50 + 100 keeps 50.
    struct Case {
        const char* fill;
        int progress;
        float bar;
        bool gift;
        int stored;
    } const cases[] = {
        {"20%", 90, 1.0f, true, 10},  {"10%", 0, 0.1f, false, 10}, {"5%", 95, 1.0f, true, 0},
        {"10%", 89, 0.99f, false, 99}, {"abc%", 40, 0.4f, false, 40}, {" 30 % ", 10, 0.4f, false, 40},
        // Stored or table values at the limits of their range.
        {"20%", INT_MAX, 1.0f, true, 19}, {"20%", -50, 0.2f, false, 20}, {"20%", INT_MIN, 0.2f, false, 20},
        {"2147483647%", 50, 1.0f, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fill) + " from " + std::to_string(c.progress));
        Restart();
        Settings("15", c.fill);
        GameResultPopup* popup = Open(c.progress);
        Frames(kUntilSettled);
        EXPECT_NEAR(popup->FillPrgressImage.Get()->fillAmount(), c.bar, 1e-4f);
        EXPECT_EQ(popup->GainGiftParent.Get()->activeSelf(), c.gift);
        EXPECT_EQ(popup->GainCoinUiParent.Get()->activeSelf(), !c.gift);
        // Half is added before the cut to int, because a bar of 0.99f times 100 may come out
        // slightly below 99.
        EXPECT_EQ(popup->FillProgressText.Get()->text(), std::to_string(int(c.bar * 100 + 0.5f)) + "%");
        popup->ClickChildBtn("GrayBgBtn");
        Frames(30);
        // Read after closing, when the wrapped remainder has been stored.
        EXPECT_EQ(GameData::Instance().UnlockContainerProgress(), c.stored);
    }
}

TEST_F(ResultPopupTest, CoinGainIsANumberOrAnInclusiveRange) {
    struct Case {
        const char* setting;
        int min, max;
    } const cases[] = {{"\"10,20\"", 10, 20}, {"25", 25, 25}, {"\"7, 7\"", 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Restart();
        Settings(c.setting, "10%");
        std::set<int> seen;
        GameData::Instance().SetCurLevel(5);
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        Frames(2);
        for (int i = 0; i < 60; ++i) {
            // Created directly instead of through Open, which would load the scene again for each
            // of the 60 draws.
            GameResultPopup* popup = ZelDialogManager::Instance->CreatePopup<GameResultPopup>(GameResultPopup::TemplatePath);
            Frames(1);
            seen.insert(popup->RewardCoin);
            EXPECT_EQ(popup->GainCointText.Get()->text(), "+" + std::to_string(popup->RewardCoin));
            engine::Object::Destroy(popup->gameObject());
            // Each opening stands for a new win, which draws its own reward.
            GameResultPopup::ClearPendingReward();
            Frames(1);
        }
        // Both ends must have been drawn. For 10 to 20 an even draw misses a given end in 60 tries
        // with a chance of about 0.3%, and the fixed seed keeps the outcome the same from run to
        // run.
        EXPECT_EQ(*seen.begin(), c.min);
        EXPECT_EQ(*seen.rbegin(), c.max);
    }
}

TEST_F(ResultPopupTest, ClosingWaitsForTheFillAndAlwaysStartsTheStoredLevel) {
    Settings("15", "10%");
    GameResultPopup* popup = Open();
    Frames(60);  // 1 s: the fill still runs
    popup->ClickChildBtn("GrayBgBtn");
    Frames(30);
    ASSERT_TRUE(IsOpen()) << "closing is refused while the bar fills";
    EXPECT_TRUE(m_Selected.empty());
    // The refused click must not be remembered: the screen stays open through the rest of the fill
    // until it is clicked again.
    Frames(kUntilSettled);
    popup->ClickChildBtn("GrayBgBtn");
    Frames(30);
    EXPECT_FALSE(IsOpen());
    // Two clicks, one selection: the refused click has not queued a second start of the level.
    EXPECT_EQ(m_Selected, std::vector<int>{6});
    EXPECT_EQ(GameManager::Instance->CurPlayLevel, 6);
    EXPECT_EQ(Coins(), 15);
    EXPECT_TRUE(Events()->enabled());
}

TEST_F(ResultPopupTest, ScreenDestroyedMidSequenceGivesInputBack) {
    Settings("15", "10%");
    GameResultPopup* popup = Open();
    Frames(30);  // the fill has switched UI input off
    ASSERT_FALSE(Events()->enabled());
    // The screen goes away halfway through its fill, before the step that would switch input on
    // again. Input must come back all the same, or the game could no longer be operated.
    engine::Object::Destroy(popup->gameObject());
    Frames(kUntilSettled);
    EXPECT_TRUE(Events()->enabled());
    EXPECT_TRUE(m_Selected.empty());
}

TEST_F(ResultPopupTest, WinSequenceReplaysEveryContainerThenOpensTheScreen) {
    Settings("15", "10%");
    GameData& data = GameData::Instance();
    data.SetCurLevel(3);
    engine::World::Get().LoadSceneNow(GameSceneIndex);
    Frames(2);
    GameManager* gm = GameManager::Instance;
    auto press = [this](int pContainer) {
        GameBallContainerControl* view = GameManager::Instance->m_AllContainerCtrl.at(pContainer).Get();
        engine::Input::FeedPointerPosition(*engine::SceneQuery::ScreenPoint(view->gameObject()));
        engine::Input::FeedPointerButton(true);
        Frames(1);
        engine::Input::FeedPointerButton(false);
    };
    press(1);
    Frames(30);
    press(0);
    // Steps frame by frame and stops on the first one after the level changed, so the win time
    // taken below is exact to a frame. The limit of 60 keeps a lost move from hanging the test.
    for (int i = 0; i < 60 && data.CurLevel() == 3; ++i) Frames(1);
    ASSERT_EQ(data.CurLevel(), 4);
    const double won = engine::Time::time();
    EXPECT_TRUE(gm->IsShowingFinishEffect());
    EXPECT_TRUE(gm->FinishParticle->isPlaying());
    EXPECT_FALSE(Events()->enabled());

    const std::size_t count = gm->m_AllContainerCtrl.size();
    // For each container, the times after the win at which its animation started over.
    std::vector<std::vector<double>> replays(count);
    std::vector<engine::AnimatorStateInfo> last(count);
    for (std::size_t i = 0; i < count; ++i) {
        GameBallContainerControl* view = gm->m_AllContainerCtrl[i].Get();
        EXPECT_FALSE(view->EnableShake);
        last[i] = view->SelfAnim->GetCurrentAnimatorStateInfo(0);
    }
    double opened = -1, bannerUntil = -1;
    // Half a second longer than the expected opening at 2.0 s, so a late screen or a surplus
    // replay is still recorded.
    while (engine::Time::time() - won < 2.5) {
        Frames(1);
        const double t = engine::Time::time() - won;
        // Keeps the first frame with the popup open, while the ribbon's time below is overwritten
        // until its last visible frame.
        if (opened < 0 && IsOpen()) opened = t;
        if (gm->WinBanner->activeSelf()) bannerUntil = t;
        // Narrower than the ribbon's real showing, so its appearing and vanishing are free to
        // shift by some frames.
        if (t > 0.6 && t < 1.7) {
            EXPECT_TRUE(gm->WinBanner->activeSelf()) << "the level-complete ribbon shows, t " << t;
        }
        if (opened < 0) {
            EXPECT_FALSE(Events()->enabled()) << "UI input stays off until the screen opens, t " << t;
        }
        for (std::size_t i = 0; i < count; ++i) {
            GameBallContainerControl* view = gm->m_AllContainerCtrl[i].Get();
            const engine::AnimatorStateInfo now = view->SelfAnim->GetCurrentAnimatorStateInfo(0);
            // A replay is either a change into Pose or a Pose whose time jumped back, say from 0.4
            // to 0.05. Without the second test, a restart during a running Pose would go
            // uncounted.
            if (now.IsName("Pose") && (!last[i].IsName("Pose") || now.normalizedTime < last[i].normalizedTime))
                replays[i].push_back(t);
            last[i] = now;
        }
    }
    // Events are seen at frame ends, so times may be off by one frame of 1/60 s; the tiny addition
    // covers floating-point error.
    const double frame = 1.0 / 60.0 + 1e-6;
    EXPECT_NEAR(opened, 2.0, frame);
    EXPECT_LE(bannerUntil, opened) << "the ribbon is gone when the result screen opens";
    EXPECT_EQ(ZelDialogManager::Instance->TrackedTemplateNames(), std::vector<std::string>{"GameResultPopup"});
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("container " + std::to_string(i));
        ASSERT_EQ(replays[i].size(), 3u);
        // The first replay starts at a moment of the container's own between 0.05 and 0.5 s, and
        // the other two follow 0.33 s apart, so the last begins at about 1.16 s at the latest,
        // well before the screen opens.
        EXPECT_GE(replays[i][0], 0.05 - frame);
        EXPECT_LE(replays[i][0], 0.5 + frame);
        EXPECT_NEAR(replays[i][1] - replays[i][0], 0.33, frame);
        EXPECT_NEAR(replays[i][2] - replays[i][1], 0.33, frame);
    }

    // The sequence ends with the screen: the next board, and a watched video forgotten.
    Frames(kUntilSettled);
    // Set by hand so that the check after closing can show that the end of the sequence clears it.
    data.HaveWatchedRv = true;
    ZelDialogManager::Instance->existPopupList.back().Get()->ClickChildBtn("GrayBgBtn");
    Frames(30);
    EXPECT_FALSE(gm->IsShowingFinishEffect());
    EXPECT_FALSE(data.HaveWatchedRv);
    EXPECT_EQ(gm->CurPlayLevel, 4);
    EXPECT_EQ(Coins(), 15);
}

}  // namespace
