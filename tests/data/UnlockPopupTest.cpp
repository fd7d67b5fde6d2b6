/*
 * Drives the skin screen GameUnlockPopup frame by frame and checks what it stores through
 * GameData, shows in its texts and tiles, and announces through GameEvents and ZelEvents. A test
 * usually writes skins and coins with Store, lets Open create the popup and finish its show
 * animation, then presses buttons by name or feeds pointer input and advances with Frames. The
 * store and the price table have to be set before Open when the first display depends on them.
 * GameData, Prefs, the resources and the event lists are shared by the whole process, so what a
 * test changes there has to be undone or set anew.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/GameEvents.h"
#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "data/GameUnlockPopItem.h"
#include "data/GameUnlockPopup.h"
#include "data/GameUnlockTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIUtility.h"
#include "support/EngineFixture.h"
#include "ui/ComFlyIconTool.h"
#include "ui/ZelDialogManager.h"
#include "ui/ZelScrollRectHelper.h"
#include "ui/ZelWidgetTemplates.h"

namespace {

using Skin = std::pair<std::string, int>;

// Every skin event raised while it lives.
struct SkinEvents {
    // frame collects the moves of the selection frame, selected the announced choices. Both keep
    // the order of the events, so a test can tell the jumps from the final skin.
    std::vector<Skin> frame, selected;
    SkinEvents() {
        // The owner and the address of the vector together identify the listener, and the
        // destructor passes the same pair to Remove. The lambda holds this, so the object has to
        // stay where it was built.
        GameEvents::SetUnlockItemSelectUiAc.Add(this, &frame,
                                                [this](const std::string& t, int i) { frame.emplace_back(t, i); });
        GameEvents::SelectUnlockItemAc.Add(this, &selected,
                                           [this](const std::string& t, int i) { selected.emplace_back(t, i); });
    }
    // Without this the static events would keep calling lambdas that write into vectors already
    // destroyed.
    ~SkinEvents() {
        GameEvents::SetUnlockItemSelectUiAc.Remove(this, &frame);
        GameEvents::SelectUnlockItemAc.Remove(this, &selected);
    }
};

// Builds the stored form of a skin list: {1, 5} becomes "tag_1,tag_5,". An empty list gives an
// empty string.
std::string Tags(const std::vector<int>& pSkins) {
    std::string out;
    for (int skin : pSkins) out += "tag_" + std::to_string(skin) + ",";
    return out;
}

// The game scene's UI as far as the screen needs it: a 720 × 1280 screen, an event system,
// the scaled canvas with the popup root and the popup manager, and a level table with the
// two price settings.
class UnlockPopupTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a pointer to a literal. Each test gets a folder of its own for Prefs.
        char pattern[] = "/tmp/unlockpopup_XXXXXX";
        m_Folder = mkdtemp(pattern);
        ASSERT_TRUE(engine::Prefs::Open(m_Folder));
        engine::Prefs::DeleteAll();
        // Same size as the scaler's reference resolution below, so the canvas is not scaled and
        // pointer positions and layout use the same measure.
        engine::Screen::SetSize(720, 1280);
        SetTable("Unlock Ball Price,10\nWathch Rv Reward,150\n");

        m_EventSystem = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({720, 1280});
        engine::GameObject* popups = engine::GameObject::CreateUI("PopupRoot", canvas->transform());
        popups->rectTransform()->StretchFull();
        m_Manager = ZelDialogManager::CreateIn(popups->transform());
        // Registered for each test because TearDown clears the resources, and CreatePopup looks
        // the screen up by its template path.
        RegisterUnlockTemplates();
        RegisterWidgetTemplates();
    }
    // The price table lives in the GameData singleton and would otherwise reach the next test. The
    // folder is removed last, after Prefs has been closed.
    void TearDown() override {
        GameData::Instance().LevelGld_1_100 = GameGldBase{};
        EngineFixture::TearDown();
        engine::Resources::Clear();
        engine::Prefs::Close();
        std::filesystem::remove_all(m_Folder);
    }
    // Starts from an empty table, so rows of an earlier text do not survive. A test that passes
    // just the price row therefore also drops the reward row written by SetUp.
    static void SetTable(const std::string& pText) {
        GameData::Instance().LevelGld_1_100 = GameGldBase{};
        GameData::Instance().LevelGld_1_100.Init(GameData::LevelGldFile_1_100, pText);
    }
    // Writes the store directly instead of unlocking through GameData, so no price is paid and the
    // list holds exactly the given skins. The container type is reset to skin 1 alone.
    static void Store(const std::vector<int>& pBalls, int pCoins) {
        engine::Prefs::SetString("UnlockedSkinType_ball", Tags(pBalls));
        engine::Prefs::SetString("UnlockedSkinType_container", "tag_1,");
        engine::Prefs::SetInt("GameCointNum", pCoins);
    }
    // Opens the screen and runs its show animation to the end.
    GameUnlockPopup* Open() {
        GameUnlockPopup* popup = m_Manager->CreatePopup<GameUnlockPopup>(GameUnlockPopup::TemplatePath);
        // An ASSERT needs a function that returns void, so this one reports with EXPECT and hands
        // back the pointer; callers stop on null themselves. handleBackEvent turning true marks
        // the end of the show animation.
        EXPECT_NE(popup, nullptr);
        Frames(25);
        EXPECT_TRUE(popup && popup->handleBackEvent);
        return popup;
    }
    // The limit of 300 frames turns an animation that does not end into a failed check in the
    // caller instead of an endless loop.
    void RunUntilIdle(GameUnlockPopup* pPopup) {
        for (int i = 0; i < 300 && pPopup->IsUnlocking(); ++i) Frames(1);
    }
    static std::string TextOf(const engine::Weak<engine::Text>& pText) { return pText ? pText->text() : "<none>"; }
    // A press at pFrom, moves to each point, then a release, one frame apiece.
    void Drag(engine::Vector2 pFrom, const std::vector<engine::Vector2>& pMoves) {
        // The position is fed before the button, so the press lands at pFrom and not where the
        // previous drag ended. The frame after each change lets the event system see it as a
        // separate step; the release happens at the last point.
        engine::Input::FeedPointerPosition(pFrom);
        engine::Input::FeedPointerButton(true);
        Frames(1);
        for (engine::Vector2 at : pMoves) {
            engine::Input::FeedPointerPosition(at);
            Frames(1);
        }
        engine::Input::FeedPointerButton(false);
        Frames(1);
    }

    std::string m_Folder;
    engine::EventSystem* m_EventSystem = nullptr;
    ZelDialogManager* m_Manager = nullptr;
};

TEST_F(UnlockPopupTest, PriceFollowsUnlockedBallSkinsAndTheTable) {
    struct Case {
        std::vector<int> balls;
        const char* table;
        int coins;
        int price;
        bool gray;
    };
    // The table gives the price of the first purchase, and 50 is added for each ball skin beyond
    // skin 1: 300 + 2 * 50 = 400, 10 + 10 * 50 = 510. With the twelve skins unlocked the button is
    // gray although 1000 coins would cover 560, because nothing is left to sell.
    const Case cases[] = {
        {{1}, "Unlock Ball Price,10", 1000, 10, false},
        {{1, 5}, "Unlock Ball Price,10", 1000, 60, false},
        {{1, 5, 7}, "Unlock Ball Price,300", 1000, 400, false},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Unlock Ball Price,10", 1000, 510, false},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "Unlock Ball Price,10", 1000, 560, true},
        // Too few coins: the button looks disabled; exactly enough: it does not.
        {{1, 5}, "Unlock Ball Price,10", 59, 60, true},
        {{1, 5}, "Unlock Ball Price,10", 60, 60, false},
        // Without the row, or with a cell that is no number, the screen keeps its base of 10.
        {{1, 5}, "Other,1", 1000, 60, false},
        {{1, 5}, "Unlock Ball Price,ten", 1000, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + ", " + std::to_string(c.balls.size()) + " ball skins, " +
                     std::to_string(c.coins) + " coins");
        LogCapture log;
        SetTable(c.table);
        Store(c.balls, c.coins);
        GameUnlockPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->UnlockCostCoin, c.price);
        EXPECT_EQ(TextOf(popup->UnlockPriceText), std::to_string(c.price));
        EXPECT_EQ(popup->UnlockBtn->material() == popup->GrayMat, c.gray);
        // Equal red, green and blue make a gray tone. The comparison with c.gray works both ways,
        // so an enabled button has to show a real colour.
        const engine::Color shown = popup->UnlockBtn->color();
        EXPECT_EQ(shown.r == shown.g && shown.g == shown.b, c.gray) << "a disabled button is drawn without colour";
        // Destroy takes effect with the following frame; running it here keeps the old screen from
        // reacting while the next row opens its own.
        engine::Object::Destroy(popup->gameObject());
        Frames(1);
    }
}

TEST_F(UnlockPopupTest, AnimationTimeIsClampedBetweenSixStepsAndTwoSeconds) {
    struct Case {
        float step;
        int locked;
        float seconds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The length is one step more than the locked skins, held between six steps and 2 s. For 6
    // skins at 0.2 s it is 7 * 0.2 = 1.4; for 11 it would be 2.4 and is cut to 2.0; for 2 it would
    // be 0.6 and is raised to 1.2. NaN needs its own row because it compares false with
    // everything, so a check for "step <= 0" would let it through.
    const Case cases[] = {
        {0.2f, 11, 2.0f},
        {0.2f, 9, 2.0f},
        {0.2f, 6, 1.4f},
        {0.2f, 2, 1.2f},
        {0.1f, 11, 1.2f},
        // A step so long that six of them exceed the upper bound: six steps win.
        {0.5f, 3, 3.0f},
        // A step that is not positive would never end the animation: none is played.
        {0.0f, 5, 0.0f},
        {-0.2f, 5, 0.0f},
        {nan, 5, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GameUnlockPopup::RandomAnimDuration(c.step, c.locked), c.seconds, 1e-5f)
            << c.step << " s, " << c.locked << " locked";
}

// Follows one purchase from press to rest. With two skins the price is 10 + 50 = 60, so 1000 coins
// become 940, and with the third skin the next price is 10 + 2 * 50 = 110.
TEST_F(UnlockPopupTest, BuyingUnlocksOneRandomLockedSkinAndPaysOnce) {
    Store({1, 5}, 1000);
    GameUnlockPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->AllBallItems.size(), 12u);
    // Position 2 in the list shows skin 12, so a list index must not be used as a skin number;
    // tiles are told apart by SelfIndex.
    EXPECT_EQ(popup->AllBallItems[2]->SelfIndex, 12) << "display order";
    SkinEvents events;

    popup->ClickChildBtn("UnlockBtn");
    // The busy state has to hold at once after the press, before a frame has run: the back event
    // is off and the event system disabled, so no second input can slip in between.
    EXPECT_TRUE(popup->IsUnlocking());
    EXPECT_FALSE(popup->handleBackEvent);
    EXPECT_FALSE(m_EventSystem->enabled());
    Frames(2);
    EXPECT_EQ(GameData::Instance().CurCoins(), 940);
    // Another press, by call or by name, and close requests change nothing while it runs.
    popup->ClickChildBtn("UnlockBtn");
    // These events are raised directly and do not pass through the disabled event system, so the
    // screen itself has to turn them down while it is unlocking.
    ZelEvents::handleUiButtonEvent.Invoke("UnlockBtn");
    ZelEvents::uiButtonClickEvent.Invoke("BaseClosePop");
    Frames(2);
    EXPECT_TRUE(popup->IsUnlocking());
    EXPECT_EQ(popup->State(), ZelPopupState::Shown);

    RunUntilIdle(popup);
    EXPECT_FALSE(popup->IsUnlocking());
    EXPECT_TRUE(popup->handleBackEvent);
    EXPECT_TRUE(m_EventSystem->enabled());
    EXPECT_EQ(GameData::Instance().CurCoins(), 940) << "paid exactly once";

    const GameData& data = GameData::Instance();
    ASSERT_EQ(data.UnlockedSkins("ball").size(), 3u);
    // Unlocks are appended, so the last entry is the skin just won. Which one it is depends on
    // chance; the checks rule out the two owned before and then compare the rest with this value.
    const int won = data.UnlockedSkins("ball").back();
    EXPECT_NE(won, 1);
    EXPECT_NE(won, 5);
    EXPECT_EQ(data.GetCurSkinByType("ball"), won);
    EXPECT_EQ(popup->UnlockCostCoin, 110);
    EXPECT_EQ(TextOf(popup->UnlockPriceText), "110");
    EXPECT_EQ(TextOf(popup->TotalCoinsText), "940");

    // The frame jumped among the ten locked skins without repeating one, then settled on the
    // new skin, which was announced once.
    ASSERT_GE(events.frame.size(), 7u);
    std::set<int> jumped;
    // The last event is left out because it is the final skin, which the frame may have visited
    // before. The limit of ten is the number of locked skins: an eleventh jump would have to
    // repeat one.
    for (std::size_t i = 0; i + 1 < events.frame.size() && i < 10; ++i) {
        EXPECT_EQ(events.frame[i].first, "ball");
        EXPECT_NE(events.frame[i].second, 1);
        EXPECT_NE(events.frame[i].second, 5);
        EXPECT_TRUE(jumped.insert(events.frame[i].second).second) << "skin " << events.frame[i].second << " twice";
    }
    EXPECT_EQ(events.frame.back(), Skin("ball", won));
    EXPECT_EQ(events.selected, std::vector<Skin>{Skin("ball", won)});
    // The frame must be on the new tile alone, and the tile flags must match the store: the two
    // old skins and the new one are unlocked, the rest are still locked.
    for (const auto& weak : popup->AllBallItems) {
        GameUnlockPopItem* item = weak.Get();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->SelectUi->activeSelf(), item->SelfIndex == won) << item->SelfIndex;
        EXPECT_EQ(item->IsUnlocked, item->SelfIndex == 1 || item->SelfIndex == 5 || item->SelfIndex == won);
    }
}

TEST_F(UnlockPopupTest, TheLastLockedSkinUnlocksWithoutTheJumpingFrame) {
    // Skin 11 is the one missing, so the result is certain despite the random choice. The price is
    // 10 + 10 * 50 = 510, which leaves 90 of 600 coins.
    Store({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, 600);
    GameUnlockPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->UnlockCostCoin, 510);
    SkinEvents events;
    popup->ClickChildBtn("UnlockBtn");
    Frames(2);
    EXPECT_FALSE(popup->IsUnlocking()) << "done at the end of the first frame";
    // A single frame event shows that the jumping was skipped and the frame went straight to the
    // new skin. The button then turns gray, as no ball skin is left.
    EXPECT_EQ(events.frame, std::vector<Skin>{Skin("ball", 11)});
    EXPECT_EQ(events.selected, std::vector<Skin>{Skin("ball", 11)});
    EXPECT_EQ(GameData::Instance().CurCoins(), 90);
    EXPECT_EQ(GameData::Instance().GetCurSkinByType("ball"), 11);
    EXPECT_EQ(popup->UnlockBtn->material(), popup->GrayMat);
    EXPECT_TRUE(m_EventSystem->enabled());
}

TEST_F(UnlockPopupTest, WithNoLockedSkinOrTooFewCoinsNothingIsBought) {
    struct Case {
        std::vector<int> balls;
        int coins;
        bool pose;  // the balance shakes
    };
    // Each row refuses for a different reason. In the first, 5000 coins exceed the price of 560,
    // so the lack of a locked skin is what stops it, and the balance stays still. In the second,
    // 59 coins are one short of 60, and the balance shakes.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 5000, false},
        {{1, 5}, 59, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balls.size()) + " skins, " + std::to_string(c.coins) + " coins");
        Store(c.balls, c.coins);
        GameUnlockPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        const std::string before = engine::Prefs::GetString("UnlockedSkinType_ball");
        SkinEvents events;
        popup->ClickChildBtn("UnlockBtn");
        Frames(2);
        EXPECT_FALSE(popup->IsUnlocking());
        EXPECT_TRUE(popup->handleBackEvent);
        EXPECT_TRUE(m_EventSystem->enabled());
        EXPECT_EQ(GameData::Instance().CurCoins(), c.coins);
        EXPECT_EQ(engine::Prefs::GetString("UnlockedSkinType_ball"), before);
        EXPECT_TRUE(events.frame.empty());
        EXPECT_TRUE(events.selected.empty());
        // The animator is looked up from the text towards its parents. "Pose" is the state played
        // when the balance shakes.
        auto* animator = popup->TotalCoinsText->gameObject()->GetComponentInParent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().IsName("Pose"), c.pose);
        engine::Object::Destroy(popup->gameObject());
        Frames(1);
    }
}

TEST_F(UnlockPopupTest, RewardedVideoPaysTheTableRewardOnlyWhenRewarded) {
    Store({1}, 100);
    GameUnlockPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(popup->RvRewardText), "+150");

    // The flying coins are counted below the popup's parent, not below the popup itself, so the
    // count covers coins that are placed beside the screen.
    engine::Transform* burstParent = popup->transform()->parent();
    auto coinsInFlight = [&] { return burstParent->gameObject()->GetComponentsInChildren<ComFlyIconTool>().size(); };
    popup->OnRvRewardEvent(false);
    EXPECT_EQ(coinsInFlight(), 0u);
    // Longer than the 40 frames a paid burst needs below, so a payment that was merely late would
    // show up here as well.
    Frames(45);
    EXPECT_EQ(GameData::Instance().CurCoins(), 100);

    popup->OnRvRewardEvent(true);
    EXPECT_GE(coinsInFlight(), 5u);
    EXPECT_LE(coinsInFlight(), 7u);
    // The reward is stored at once, 100 + 150 = 250, while the shown balance follows when the
    // coins land. A test that reads the text too early sees the old amount.
    EXPECT_EQ(GameData::Instance().CurCoins(), 250);
    EXPECT_EQ(TextOf(popup->TotalCoinsText), "100") << "the counter waits for the coins to arrive";
    Frames(40);
    EXPECT_EQ(TextOf(popup->TotalCoinsText), "250");
    auto* animator = popup->TotalCoinsText->gameObject()->GetComponentInParent<engine::Animator>();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Pose"));
    Frames(10);
    EXPECT_EQ(coinsInFlight(), 0u) << "the coins are gone once they arrived";

    // A screen gone before the coins arrive is not touched.
    popup->OnRvRewardEvent(true);
    // Destroyed with coins still on their way; the frames after it run past their arrival. The
    // second reward was already stored at the call, so the total is 250 + 150 = 400 even without
    // the screen.
    engine::Object::Destroy(popup->gameObject());
    Frames(45);
    EXPECT_EQ(GameData::Instance().CurCoins(), 400);
}

TEST_F(UnlockPopupTest, TabsMoveThePagesAndTheContainerPageClearsTheMarker) {
    Store({1}, 0);
    GameData::Instance().SetHaveNewContainer(true);
    GameUnlockPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // Taken from the root canvas because one page is as wide as the canvas: the container page
    // starts one width to the right, and the page root moves to -width * tab.
    const float width =
        engine::Canvas::Find(popup->gameObject())->rootCanvas()->gameObject()->rectTransform()->rect().width;
    ASSERT_GT(width, 0);
    EXPECT_FLOAT_EQ(popup->ContainerUiParent->localPosition().x, width);
    EXPECT_TRUE(GameData::Instance().HaveNewContainer()) << "opening on the ball page keeps the marker";
    EXPECT_TRUE(popup->NewContainerTip->activeSelf());
    EXPECT_EQ(TextOf(popup->PageNameText), "Ball Skins");

    int refreshes = 0;
    // The lambda refers to a local counter, so it has to be removed before the test returns. The
    // checks from here on are EXPECTs, which do not leave the function early and skip the Remove
    // at the end.
    ZelEvents::refreshStoreItemEvent.Add(this, &refreshes, [&refreshes] { ++refreshes; });
    struct Step {
        const char* button;
        int tab;
        int refreshes;
        const char* title;
    };
    // Going to the container page raises the refresh event, and so does pressing "NextBtn" while
    // already there, hence 1 and then 2. Going back to the balls raises none, and at either end
    // the page stays where it is.
    const Step steps[] = {
        {"NextBtn", 1, 1, "Tube Skins"},
        {"NextBtn", 1, 2, "Tube Skins"},
        {"PreBtn", 0, 2, "Ball Skins"},
        {"PreBtn", 0, 2, "Ball Skins"},
    };
    for (const Step& s : steps) {
        popup->ClickChildBtn(s.button);
        Frames(20);
        EXPECT_EQ(popup->m_CurTab, s.tab) << s.button;
        EXPECT_EQ(refreshes, s.refreshes) << s.button;
        EXPECT_EQ(TextOf(popup->PageNameText), s.title) << s.button;
        EXPECT_NEAR(popup->PageUiRoot->localPosition().x, -width * s.tab, 1e-3f) << s.button;
        // The marker is cleared by the first step to the container page and has to stay cleared
        // after the return to the balls.
        EXPECT_FALSE(GameData::Instance().HaveNewContainer());
        EXPECT_FALSE(popup->NewContainerTip->activeSelf());
    }

    LogCapture log;
    // An index with no page ends on page 1 and is logged. The last step above left the screen on
    // page 0, so the 1 is a result of this call.
    popup->SelectTab(7);
    EXPECT_EQ(popup->m_CurTab, 1);
    EXPECT_TRUE(log.Contains("no page 7"));
    ZelEvents::refreshStoreItemEvent.Remove(this, &refreshes);
}

TEST_F(UnlockPopupTest, ASidewaysDragTurnsAtMostOnePage) {
    Store({1}, 0);
    GameUnlockPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // A point on the panel below the pages, away from every button and tile.
    const engine::Vector2 at{360, 940};
    struct Case {
        int tab;
        std::vector<float> moves;  // x offsets from the press
        int after;
    };
    // A first move of 6 to the left turns to the next page, 5 does not; to the right it works the
    // other way round. A move towards a side without a page changes nothing. In the longest rows
    // the page has turned after 6, and the rest of the same press, even 300 the other way, does
    // not turn it again.
    const Case cases[] = {
        {0, {-6}, 1},           {0, {-5}, 0}, {0, {20}, 0}, {1, {6}, 0}, {1, {-40}, 1}, {0, {-6, -300, 300}, 1},
        {1, {6, 300, -300}, 0},
    };
    for (const Case& c : cases) {
        // The page is set and its slide finished first, so the drag starts from rest and the
        // result does not depend on the row before.
        popup->SelectTab(c.tab);
        Frames(20);
        std::vector<engine::Vector2> moves;
        for (float dx : c.moves) moves.push_back({at.x + dx, at.y});
        Drag(at, moves);
        EXPECT_EQ(popup->m_CurTab, c.after) << "from page " << c.tab << ", first move " << c.moves[0];
    }
}

TEST_F(UnlockPopupTest, ADragOnThePagesCarriesThemAndSnapsToTheNearest) {
    Store({1}, 0);
    GameUnlockPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->PageScroll.Get(), nullptr);
    // The press has to land inside the scroll area in screen coordinates. Rows that drag left
    // start 40 from its right edge and rows that drag right 40 from its left edge, which leaves
    // room for the long moves.
    const engine::Rect view = engine::UIUtility::ScreenRect(popup->PageScroll->gameObject()->rectTransform());
    const float page = float(engine::Screen::width());
    struct Case {
        int tab;
        float from;                 // press x, from the view's left edge
        std::vector<float> moves;   // x offsets from the press, as fractions of a page
        int after;
    };
    // The page nearest at release wins, so half a page is the border: -0.6 turns, -0.1 does not.
    // The last row goes out to -0.7 and back to -0.2 and stays, so the release position counts and
    // not the farthest point. The -0.1 of the first row is 72 pixels, far more than the 6 that
    // turn a page when dragging beside the pages.
    const Case cases[] = {
        // Small moves on the pages do not turn them: the finger holds them and they settle back.
        {0, view.width - 40, {-0.01f, -0.1f}, 0},
        {0, view.width - 40, {-0.3f, -0.6f}, 1},
        {1, 40, {0.1f, 0.3f}, 1},
        {1, 40, {0.3f, 0.7f}, 0},
        {0, view.width - 40, {-0.7f, -0.2f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from page " << c.tab << ", last move " << c.moves.back());
        popup->SelectTab(c.tab);
        Frames(30);
        const engine::Vector2 at{view.x + c.from, view.y + view.height / 2};
        std::vector<engine::Vector2> moves;
        for (float dx : c.moves) moves.push_back({at.x + dx * page, at.y});
        Drag(at, moves);
        EXPECT_EQ(popup->m_CurTab, c.after);
        // checkSpeed stays set while the pages are still settling. The exact position below holds
        // only once they have come to rest, and 120 frames bound the wait.
        for (int i = 0; i < 120 && popup->PageScroll->checkSpeed; ++i) Frames(1);
        EXPECT_FLOAT_EQ(popup->PageUiRoot->localPosition().x, -popup->m_RootPanelRectTrans->rect().width * c.after);
        // The scroll helper keeps an index of its own, which has to agree with m_CurTab after the
        // snap.
        EXPECT_EQ(popup->PageScroll->getCurIndex(), c.after);
    }
}

TEST_F(UnlockPopupTest, CoinAmountsShowInTheShortFormOfTheLanguage) {
    struct Case {
        engine::SystemLanguage language;
        int coins;
        const char* balance;
        const char* price;
    };
    // Digits are cut, not rounded: 12345 / 1000 = 12.345 shows as 12.34K, and the largest int,
    // 2.147 thousand million, as 2.14B where rounding would give 2.15B. Chinese counts in units of
    // 10,000, so 12345 becomes 1.23万. The price of 1010 is short enough to be written out with a
    // separator.
    const Case cases[] = {{engine::SystemLanguage::English, 12345, "12.34K", "1,010"},
                          {engine::SystemLanguage::ChineseSimplified, 12345, "1.23万", "1,010"},
                          {engine::SystemLanguage::English, 2147483647, "2.14B", "1,010"}};
    SetTable("Unlock Ball Price,1010\n");
    for (const Case& c : cases) {
        // Set before the popup is opened, so its first texts are already formatted for this
        // language.
        engine::Application::SetSystemLanguage(c.language);
        Store({1}, c.coins);
        GameUnlockPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(TextOf(popup->TotalCoinsText), c.balance);
        EXPECT_EQ(TextOf(popup->UnlockPriceText), c.price);
        engine::Object::DestroyImmediate(popup->gameObject());
    }
    // The language outlives the popup and the rows, so it is set back to English for the tests
    // that follow.
    engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
}

TEST_F(UnlockPopupTest, TilesShowTheirSkinAndTapsChooseUnlockedOnes) {
    engine::Resources::Register<engine::Sprite>(
        "_Balls/ball_icon_005",
        std::make_shared<engine::Sprite>(*engine::Sprite::Create("ball_icon_005", "ball_icon_005.png", {256, 256})));
    Store({1, 5}, 0);
    LogCapture log;
    GameUnlockPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // Searches by SelfIndex because the tiles are listed in display order, where the position does
    // not give the skin number.
    auto ball = [&](int pSkin) -> GameUnlockPopItem* {
        for (const auto& weak : popup->AllBallItems)
            if (weak && weak->SelfIndex == pSkin) return weak.Get();
        return nullptr;
    };
    GameUnlockPopItem* first = ball(1);
    GameUnlockPopItem* fifth = ball(5);
    GameUnlockPopItem* locked = ball(7);
    ASSERT_TRUE(first && fifth && locked);
    EXPECT_EQ(popup->ContainerGridTrans->childCount(), 12);

    // The label of skin 5 reads "ball_6", one above its number, while its picture carries 005. The
    // label is filled in but disabled, so the text can be checked although it is not drawn.
    EXPECT_EQ(fifth->NameText->text(), "ball_6");
    EXPECT_FALSE(fifth->NameText->enabled());
    EXPECT_EQ(fifth->IconImage->sprite()->Texture, "ball_icon_005.png");
    EXPECT_FLOAT_EQ(fifth->IconImage->transform()->localScale().x, 0.45f);
    EXPECT_TRUE(first->IconImage->sprite()) << "a missing picture gets a stand-in";
    EXPECT_TRUE(first->IconImage->gameObject()->activeSelf());
    EXPECT_FALSE(first->LockedUi->gameObject()->activeSelf());
    EXPECT_FALSE(locked->IconImage->gameObject()->activeSelf());
    EXPECT_TRUE(locked->LockedUi->gameObject()->activeSelf());
    EXPECT_TRUE(first->SelectUi->activeSelf());
    // A missing picture is an expected case here and must not be reported as an error.
    for (const auto& line : log.lines) EXPECT_NE(line.first, engine::LogLevel::Error) << line.second;

    struct Tap {
        GameUnlockPopItem* item;
        int chosen;
        std::vector<Skin> announced;
    };
    // The rows build on each other. Skin 1 is already chosen and skin 7 is locked, so neither tap
    // announces anything; skin 5 is announced by the tap that chooses it, and the same tap again
    // is silent.
    const Tap taps[] = {
        {first, 1, {}},
        {locked, 1, {}},
        {fifth, 5, {Skin("ball", 5)}},
        {fifth, 5, {}},
    };
    for (const Tap& t : taps) {
        // Created anew for each tap, so the list holds the announcements of that tap alone.
        SkinEvents events;
        Frames(10);  // past the click cool-down
        t.item->OnButtonClick();
        EXPECT_EQ(GameData::Instance().GetCurSkinByType("ball"), t.chosen) << t.item->SelfIndex;
        EXPECT_EQ(events.selected, t.announced) << t.item->SelfIndex;
    }
    EXPECT_FALSE(first->SelectUi->activeSelf());
    EXPECT_TRUE(fifth->SelectUi->activeSelf());

    // The frame moves only among tiles of the type named.
    GameEvents::SetUnlockItemSelectUiAc.Invoke("container", 7);
    EXPECT_TRUE(fifth->SelectUi->activeSelf());
    GameEvents::SetUnlockItemSelectUiAc.Invoke("ball", 7);
    EXPECT_FALSE(fifth->SelectUi->activeSelf());
    // The frame event does not ask whether a skin is unlocked. The unlock animation depends on
    // that, as it moves the frame across locked tiles.
    EXPECT_TRUE(locked->SelectUi->activeSelf());
}

TEST_F(UnlockPopupTest, ADestroyedScreenLeavesNoListenersAndGivesInputBack) {
    Store({1}, 1000);
    // Counted before a popup exists, so the final comparison covers the listeners of the screens
    // as well as those of their tiles.
    const std::size_t refresh = ZelEvents::refreshStoreItemEvent.Count();
    const std::size_t select = GameEvents::SelectUnlockItemAc.Count();
    const std::size_t frame = GameEvents::SetUnlockItemSelectUiAc.Count();

    GameUnlockPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // A close request during the show animation is refused, so the screen keeps refreshing.
    GameUnlockPopup* early = m_Manager->CreatePopup<GameUnlockPopup>(GameUnlockPopup::TemplatePath);
    // One frame is far less than the show animation takes, so the close request below arrives
    // while it is still running.
    Frames(1);
    early->ClosePopup();
    Frames(25);
    ASSERT_EQ(early->State(), ZelPopupState::Shown);
    // Changes the store behind the screen's back; the price of 10 + 50 = 60 after the event shows
    // that a refresh reads the skins again.
    engine::Prefs::SetString("UnlockedSkinType_ball", "tag_1,tag_2,");
    ZelEvents::refreshStoreItemEvent.Invoke();
    EXPECT_EQ(early->UnlockCostCoin, 60);
    engine::Object::Destroy(early->gameObject());

    // Destroyed in the middle of the unlock animation.
    popup->ClickChildBtn("UnlockBtn");
    // Five frames are well within the animation with ten or more skins still locked. The two
    // ASSERTs make sure the screen really is destroyed while it holds the input.
    Frames(5);
    ASSERT_TRUE(popup->IsUnlocking());
    ASSERT_FALSE(m_EventSystem->enabled());
    engine::Object::Destroy(popup->gameObject());
    Frames(1);
    // The event system does not belong to the screen and survives it, so a screen that goes away
    // while unlocking has to enable it again, or input would stay dead.
    EXPECT_TRUE(m_EventSystem->enabled());
    EXPECT_EQ(ZelEvents::refreshStoreItemEvent.Count(), refresh);
    EXPECT_EQ(GameEvents::SelectUnlockItemAc.Count(), select);
    EXPECT_EQ(GameEvents::SetUnlockItemSelectUiAc.Count(), frame);
    // With the counts back at their start, raising the events once more must not reach the
    // destroyed screens or tiles.
    ZelEvents::refreshStoreItemEvent.Invoke();
    GameEvents::SelectUnlockItemAc.Invoke("ball", 3);
}

}  // namespace
