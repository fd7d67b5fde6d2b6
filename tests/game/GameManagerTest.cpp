/*
 * Plays the game scene with fed pointer and key input and reads the result from the board records,
 * the views and GameData. A test writes its level tables with SetLevel; Play then stores the level
 * number, loads the scene and runs two frames so that the controller builds the board. Only after
 * that do Tap, Drag, View and PointOf have something to work on. Tap and Drag wait for the
 * animation to end, while PressBriefly can stop in the middle of it. Tests that begin afresh for
 * each case call Restart and set their level data again before Play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/IBackEventLister.h"
#include "app/ZelBackEventService.h"
#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "data/GlobalSettingData.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/player/SceneQuery.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameBallContainerControl.h"
#include "game/GameBallInfoControl.h"
#include "game/GameManager.h"
#include "game/GameOperationControl.h"
#include "game/GameResources.h"
#include "game/GameScene.h"
#include "support/GameFixture.h"

namespace {

using Balls = std::vector<std::vector<int>>;
// Given to Tap or Drag in place of a container index; PointOf turns it into a point that hits no
// container.
constexpr int kEmptySpace = -1;

// The game scene on a 540x960 screen, with level tables given by the test and a fresh data folder.
class GameManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameData& data = GameData::Instance();
        data.m_MaxLevel = 1;
        data.LevelGld_1_100 = GameGldBase{};
        data.LevelPlayedStep = 0;
        GameData::PlayedTime = 0;
        GameManager::SeedRandom(11);
        RegisterGameResources();
        RegisterGameScene();
    }


    // Level pLevel of the tables holds these containers (colour ids, bottom first).
    static void SetLevel(int pLevel, const Balls& pContainers) {
        GameData& data = GameData::Instance();
        auto& rows = data.AllLevelDic[pLevel];
        // A repeated call for the same level replaces its containers instead of adding to them.
        rows.clear();
        for (const auto& balls : pContainers) {
            // A row holds the level number in cell 0 and up to four balls in cells 1 to 4, with
            // empty text for free places. For level 2, {3} becomes 2, 3 and three empty cells;
            // balls beyond the fourth are dropped.
            GameGldBase::Cells row{std::to_string(pLevel), "", "", "", ""};
            for (std::size_t i = 0; i < balls.size() && i < 4; ++i) row[i + 1] = std::to_string(balls[i]);
            rows.push_back(std::make_shared<const GameGldBase::Row>(row));
        }
        data.m_MaxLevel = std::max(data.m_MaxLevel, pLevel);
    }

    // Loads the game scene on stored level pLevel and lets the controller build its board.
    GameManager* Play(int pLevel) {
        // Stored before the scene loads, because the controller takes its level from here when it
        // starts.
        GameData::Instance().SetCurLevel(pLevel);
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        Frames(2);
        return GameManager::Instance;
    }

    GameBallContainerControl* View(int pIndex) const { return GameManager::Instance->m_AllContainerCtrl.at(pIndex).Get(); }

    engine::Vector2 PointOf(int pContainer) const {
        if (pContainer == kEmptySpace) return {40, 260};  // sky above the board
        return *engine::SceneQuery::ScreenPoint(View(pContainer)->gameObject());
    }

    // A tap as a finger makes it, then time for the ball animation to end.
    void Tap(int pContainer) {
        engine::Input::FeedPointerPosition(PointOf(pContainer));
        engine::Input::FeedPointerButton(true);
        Frames(1);
        engine::Input::FeedPointerButton(false);
        // 30 frames are half a second, more than the 20 frames a full move takes.
        Frames(30);
    }

    // A tap at pAt followed by only pFrames frames, so the ball animation it starts still runs.
    void PressBriefly(engine::Vector2 pAt, int pFrames) {
        engine::Input::FeedPointerPosition(pAt);
        engine::Input::FeedPointerButton(true);
        Frames(1);
        engine::Input::FeedPointerButton(false);
        Frames(pFrames);
    }

    // Presses on pFrom, slides up and over to pTo in small steps and releases there.
    void Drag(int pFrom, int pTo, float* pBallHeightMidway = nullptr) {
        // Screen y grows downwards here, so the detour lies 120 pixels above the start, halfway
        // across. The path goes there and then to the target in ten steps each, one frame per
        // step, so the drag is seen as a movement and not as a jump.
        engine::Vector2 from = PointOf(pFrom), to = PointOf(pTo), detour{(from.x + to.x) / 2, from.y - 120};
        engine::Input::FeedPointerPosition(from);
        engine::Input::FeedPointerButton(true);
        Frames(1);
        for (int i = 1; i <= 10; ++i) {
            engine::Input::FeedPointerPosition(from + (detour - from) * (i / 10.0f));
            Frames(1);
        }
        // Measured at the top of the detour. Without a dragged ball the caller's value stays as it
        // was.
        if (pBallHeightMidway)
            if (GameBallInfoControl* ball = GameManager::Instance->DraggedBall.Get())
                *pBallHeightMidway = ball->transform()->position().y;
        for (int i = 1; i <= 10; ++i) {
            engine::Input::FeedPointerPosition(detour + (to - detour) * (i / 10.0f));
            Frames(1);
        }
        engine::Input::FeedPointerButton(false);
        Frames(40);
    }

    // Counts the records, so a moving ball belongs to its old container until it arrives.
    static std::vector<int> Counts() {
        std::vector<int> out;
        for (const auto& c : GameManager::Instance->AllBallContainers) out.push_back(int(c->AllBalls.size()));
        return out;
    }
    static std::vector<bool> Lifted() {
        std::vector<bool> out;
        for (const auto& c : GameManager::Instance->AllBallContainers) out.push_back(c->IsSelect);
        return out;
    }
    static std::string BoardJson() { return GameBallContainer::BoardToJson(GameManager::Instance->AllBallContainers); }

};

// Colours 1, 2 in container 0; 3 in 1; nothing in 2; a full mixed container 3.
const Balls kMixedBoard = {{1, 2}, {3}, {}, {3, 3, 1, 3}};

TEST_F(GameManagerTest, PressesFollowTheSelectionRules) {
    struct Case {
        const char* what;
        std::vector<int> presses;
        int steps;
        int selected;
        std::vector<int> counts;
    };
    // Lifts, drop backs and moves count one step each, and a press that does nothing counts none.
    // For {0, 2} the first press lifts the 2 from container 0 and the second puts it into the
    // empty container, so the steps are 2 and the counts 1, 1, 1, 4. With {0, 3} the target
    // already holds four balls, so the second step is the drop back and the counts stay. Colours
    // do not limit a move.
    const Case cases[] = {
        {"empty container, nothing selected", {2}, 0, -1, {2, 1, 0, 4}},
        {"lift", {0}, 1, 0, {2, 1, 0, 4}},
        {"lift, same container drops back", {0, 0}, 2, -1, {2, 1, 0, 4}},
        {"lift, move onto an empty container", {0, 2}, 2, -1, {1, 1, 1, 4}},
        {"lift, move onto another colour", {0, 1}, 2, -1, {1, 2, 0, 4}},
        {"lift, full container drops it back", {0, 3}, 2, -1, {2, 1, 0, 4}},
        {"lift, press on empty space keeps it lifted", {0, kEmptySpace}, 1, 0, {2, 1, 0, 4}},
        {"move, then lift at the destination", {0, 2, 2}, 3, 2, {1, 1, 1, 4}},
        {"lift, drop back, lift again", {0, 0, 0}, 3, 0, {2, 1, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        SetLevel(2, kMixedBoard);
        GameManager* gm = Play(2);
        ASSERT_NE(gm, nullptr);
        for (int p : c.presses) Tap(p);
        EXPECT_EQ(GameData::Instance().LevelPlayedStep, c.steps);
        EXPECT_EQ(gm->SelectedIndex(), c.selected);
        EXPECT_EQ(Counts(), c.counts);
        std::vector<bool> lifted(4, false);
        if (c.selected >= 0) lifted[c.selected] = true;
        EXPECT_EQ(Lifted(), lifted);
        EXPECT_TRUE(gm->OperationStatus());
    }
}

TEST_F(GameManagerTest, MovedBallLandsOnTopOfAnotherColour) {
    SetLevel(2, kMixedBoard);
    Play(2);
    Tap(0);
    Tap(1);
    EXPECT_EQ(BoardJson(), R"([{"IsSelect":false,"AllBalls":[{"TypeIndex":1}]},)"
                           R"({"IsSelect":false,"AllBalls":[{"TypeIndex":3},{"TypeIndex":2}]},)"
                           R"({"IsSelect":false,"AllBalls":[]},)"
                           R"({"IsSelect":false,"AllBalls":[{"TypeIndex":3},{"TypeIndex":3},{"TypeIndex":1},{"TypeIndex":3}]}])");
    EXPECT_FALSE(View(1)->IsFinished());
}

TEST_F(GameManagerTest, DragReleaseDecidesWhereTheBallGoes) {
    struct Case {
        const char* what;
        std::vector<int> tapsFirst;
        int from;
        int to;
        int steps;
        std::vector<int> counts;
    };
    // A drag makes two steps, the lift at the press and the move or drop back at the release. A
    // ball lifted by an earlier tap needs only the release, so tap and drag together again make
    // two. In the last case the press has already dropped the ball, and the rest of the drag has
    // nothing to carry.
    const Case cases[] = {
        {"onto a container with room", {}, 0, 2, 2, {1, 1, 1, 4}},
        {"onto a full container: back", {}, 0, 3, 2, {2, 1, 0, 4}},
        {"back onto itself: back", {}, 0, 0, 2, {2, 1, 0, 4}},
        {"onto empty space: back", {}, 0, kEmptySpace, 2, {2, 1, 0, 4}},
        {"lifted first, dragged from empty space", {0}, kEmptySpace, 2, 2, {1, 1, 1, 4}},
        {"press on the lifted container drops it; the drag does nothing", {0}, 0, 2, 2, {2, 1, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        SetLevel(2, kMixedBoard);
        GameManager* gm = Play(2);
        for (int t : c.tapsFirst) Tap(t);
        float midway = -1;
        Drag(c.from, c.to, &midway);
        EXPECT_EQ(GameData::Instance().LevelPlayedStep, c.steps);
        EXPECT_EQ(Counts(), c.counts);
        EXPECT_EQ(gm->SelectedIndex(), -1);
        EXPECT_EQ(Lifted(), std::vector<bool>(4, false));
        if (gm->DraggedBall) {
            EXPECT_NEAR(midway, 5.5f, 1e-3f);
        }
    }
}

TEST_F(GameManagerTest, DraggedBallReturnsToItsSlotAfterDropBack) {
    SetLevel(2, kMixedBoard);
    Play(2);
    // A release over empty space drops the ball back, and it must end in the middle of slot 2,
    // with nothing left of the sideways offset from the drag.
    Drag(0, kEmptySpace);
    GameBallContainerControl* source = View(0);
    GameBallInfoControl* top = source->AllBalls.back().Get();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->transform()->localPosition(), engine::Vector3(0, 2, 0));
}

TEST_F(GameManagerTest, WinIsReportedAfterTheLastMoveOnly) {
    // The move puts the fourth 1 on container 0 and empties container 1. Empty counts as finished,
    // so the board is solved.
    SetLevel(3, {{1, 1, 1}, {1}, {2, 2, 2, 2}});
    Play(3);
    EXPECT_EQ(GameData::Instance().CurLevel(), 3);
    Tap(1);
    Tap(0);
    EXPECT_EQ(GameData::Instance().CurLevel(), 4);
    EXPECT_EQ(GameManager::Instance->CurPlayLevel, 3);
}

TEST_F(GameManagerTest, BoardSolvedWhenBuiltCountsOnlyAfterACompletedMove) {
    // Solved from the start, with an empty container to move through. Moving a 1 to container 2
    // breaks up container 0, and moving it back is the completed move that leaves the board
    // solved.
    SetLevel(3, {{1, 1, 1, 1}, {2, 2, 2, 2}, {}});
    Play(3);
    Frames(60);
    EXPECT_EQ(GameData::Instance().CurLevel(), 3);
    Tap(0);
    Tap(0);  // a lift and a drop back are no move
    EXPECT_EQ(GameData::Instance().CurLevel(), 3);
    Tap(0);
    Tap(2);
    EXPECT_EQ(GameData::Instance().CurLevel(), 3);
    Tap(2);
    Tap(0);
    EXPECT_EQ(GameData::Instance().CurLevel(), 4);
}

TEST_F(GameManagerTest, DeveloperKeyStoresTheNextLevelInDebugBuildsOnly) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug build" : "release build");
        Restart();
        GlobalSettingData::Instance().isDebugMode = debug;
        SetLevel(5, {{1}, {}});
        GameManager* gm = Play(5);
        engine::Input::FeedKey("R", true);
        Frames(1);
        engine::Input::FeedKey("R", false);
        Frames(1);
        EXPECT_EQ(GameData::Instance().CurLevel(), debug ? 6 : 5);
        EXPECT_EQ(GameData::Instance().CurCoins(), 0) << "nothing is paid before a result screen closes";
        EXPECT_EQ(gm->CurPlayLevel, 5);
    }
    // The singleton outlives this test, so debug mode is switched off again.
    GlobalSettingData::Instance().isDebugMode = false;
}

TEST_F(GameManagerTest, NextLevelStopsAtTheLastLevelNumber) {
    // The next level is one higher but kept between 1 and INT_MAX: 0 and negative numbers lead to
    // 1, and INT_MAX stays where it is, since adding to it would overflow.
    const std::pair<int, int> cases[] = {{5, 6}, {0, 1}, {-7, 1}, {INT_MIN, 1}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto& [level, next] : cases) EXPECT_EQ(GameManager::NextLevelAfter(level), next) << level;

    SetLevel(2, {{1}, {}});
    GameManager* gm = Play(2);
    gm->CurPlayLevel = INT_MAX;
    gm->MoveToNextLevel();
    EXPECT_EQ(GameData::Instance().CurLevel(), INT_MAX);
}

TEST_F(GameManagerTest, RebuildDuringABallAnimationLeavesInputOnAndTheNewBoardAlone) {
    struct Case {
        const char* what;
        std::vector<int> settledTaps;
        int briefPress;
        const char* rebuild;
    };
    // settledTaps run to their end and leave a ball lifted where needed; the brief press then
    // starts the animation that the rebuild cuts off. After {0}, pressing 0 starts a drop back and
    // pressing 2 or 1 starts a move.
    const Case cases[] = {
        {"lifting, reset", {}, 0, "ResetBtn"},
        {"dropping back, reset", {0}, 0, "ResetBtn"},
        {"moving, reset", {0}, 2, "ResetBtn"},
        {"moving, level select", {0}, 2, "select"},
        {"moving, restart from settings", {0}, 1, "SettingResetBtn"},
    };
    for (const Case& c : cases) {
        // PressBriefly spends one frame on the press itself, so the rebuild comes 1, 2 or 4 frames
        // after it. A move needs 9 frames to arrive, so in the moving cases its ball has not
        // changed containers yet.
        for (int framesInFlight : {0, 1, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", frames in flight " + std::to_string(framesInFlight));
            Restart();
            SetLevel(2, kMixedBoard);
            GameManager* gm = Play(2);
            for (int t : c.settledTaps) Tap(t);
            PressBriefly(PointOf(c.briefPress), framesInFlight);
            if (std::string(c.rebuild) == "select")
                gm->OnSelectLevelEvent(2);
            else
                gm->OnBtnClickEvent(c.rebuild);
            // Time for a leftover animation of the old board to do harm: it might keep input off,
            // change the new records or pull a new ball out of its slot.
            Frames(40);

            EXPECT_TRUE(gm->OperationStatus());
            EXPECT_EQ(Counts(), (std::vector<int>{2, 1, 0, 4}));
            EXPECT_EQ(Lifted(), std::vector<bool>(4, false));
            for (int v = 0; v < 4; ++v) {
                const auto& balls = View(v)->AllBalls;
                for (std::size_t b = 0; b < balls.size(); ++b)
                    EXPECT_EQ(balls[b]->transform()->localPosition(), engine::Vector3(0, float(b + 1), 0))
                        << "container " << v << " ball " << b;
            }
            // The new board plays.
            Tap(0);
            Tap(2);
            EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 1, 4}));
        }
    }
}

TEST_F(GameManagerTest, LayoutAndGroundFollowTheContainerCount) {
    // Level n + 1 holds n empty containers, so a count from 1 to 15 is chosen by selecting a
    // level.
    for (int n = 1; n <= 15; ++n) SetLevel(n + 1, Balls(n, std::vector<int>{}));
    GameManager* gm = Play(2);
    const auto& layouts = GameData::Instance().ContainerPosDic;
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE("containers: " + std::to_string(n));
        gm->OnSelectLevelEvent(n + 1);
        Frames(1);
        ASSERT_EQ(int(gm->m_AllContainerCtrl.size()), n);
        // There are layouts for 3 to 15 containers. With 1 or 2 the first slots of the layout for
        // 3 are used.
        const auto& layout = layouts.at(std::clamp(n, 3, 15));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(View(i)->transform()->localPosition(), layout[i]) << "slot " << i;
            EXPECT_EQ(View(i)->gameObject()->name(), "_Balls/BallContainerControl_" + std::to_string(i));
            EXPECT_EQ(View(i)->transform()->parent(), gm->ModelParent);
        }
        EXPECT_EQ(gm->ModelParent->childCount(), n);
        const bool large = n > 10;
        EXPECT_EQ(gm->GroundTrans->localPosition(),
                  large ? engine::Vector3(0, -0.78f, 3.6f) : engine::Vector3(0, -0.5660396f, 0));
        EXPECT_EQ(gm->GroundTrans->localScale(), large ? engine::Vector3(1, 1.34152f, 1.5f) : engine::Vector3(1));
    }
    // Literal positions catch an error in the layout table itself, which the loop above would
    // accept since it reads the same table.
    const struct {
        int count, slot;
        engine::Vector3 at;
    } examples[] = {{9, 7, {2.48f, 0, 3}}, {11, 0, {-3, 0, -4}}, {2, 0, {-3, 0, -1}}, {2, 1, {0, 0, -1}}};
    for (const auto& e : examples) {
        gm->OnSelectLevelEvent(e.count + 1);
        EXPECT_EQ(View(e.slot)->transform()->localPosition(), e.at) << e.count << " containers, slot " << e.slot;
    }
}

TEST_F(GameManagerTest, LevelsTheTablesLackArePlayedAsRandomLevels) {
    SetLevel(1, {{1, 1}, {1, 1}});
    // The largest int as a level puts the highest table level above all three levels below. They
    // are still random, because what counts is whether the tables have the very level.
    SetLevel(2147483647, {{2, 2}, {2}});
    for (int level : {2, 1000, 2147483646}) {
        SCOPED_TRACE(level);
        LogCapture log;
        GameManager* gm = Play(level);
        EXPECT_GE(gm->AllBallContainers.size(), 10u);
        EXPECT_LE(gm->AllBallContainers.size(), 15u);
        EXPECT_EQ(gm->m_AllContainerCtrl.size(), gm->AllBallContainers.size());
        EXPECT_EQ(gm->m_LastRandomLevel(), level);
        EXPECT_TRUE(log.Contains("it is played as a random level"));
        // The same board again on a restart of the level, as for any random level.
        const std::string board = BoardJson();
        // A random level belongs to its number: selecting the same number must bring back the
        // recorded board, not draw a new one.
        gm->OnSelectLevelEvent(level);
        EXPECT_EQ(BoardJson(), board);
    }
    // A level the tables have is still played from them.
    Play(2147483647);
    EXPECT_EQ(Counts(), (std::vector<int>{2, 1}));
}

TEST_F(GameManagerTest, EmptyLevelKeepsThePreviousBoard) {
    SetLevel(2, {{1, 1}, {1}});
    GameManager* gm = Play(2);
    const std::string before = BoardJson();
    LogCapture log;
    // Level 0 has no containers. The build has to notice this before it takes down the old views,
    // or the player would be left with nothing.
    gm->OnSelectLevelEvent(0);
    Frames(1);
    EXPECT_TRUE(log.Contains("柱子数量不足！注意检查数据！"));
    EXPECT_EQ(BoardJson(), before);
    ASSERT_EQ(gm->m_AllContainerCtrl.size(), 2u);
    EXPECT_NE(View(0), nullptr);
}

TEST_F(GameManagerTest, EachBuildDressesTheWaterInTheNextMaterial) {
    SetLevel(2, {{1}, {}});
    // The scene is loaded by hand instead of with Play, because the extra renderer must be in
    // place before the controller starts and dresses the water.
    GameData::Instance().SetCurLevel(2);
    engine::World::Get().LoadSceneNow(GameSceneIndex);
    GameManager* gm = engine::GameObject::Find("GameManager")->GetComponent<GameManager>();
    // A second water renderer below the first one gets the same material.
    auto* ripple = engine::GameObject::Create("Ripple", gm->WaterRender->transform());
    ripple->AddComponent<engine::MeshRenderer>();
    Frames(2);
    // Eight materials are used in turn, so build 9 starts again at 1. CurWaterMatIndex itself is
    // not wrapped and reads 9 at the end.
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 1};
    for (int build = 0; build < 9; ++build) {
        if (build > 0) ZelEvents::uiButtonClickEvent.Invoke(build % 2 ? "ResetBtn" : "SettingResetBtn");
        auto asset = engine::Resources::LoadMaterial(WaterMaterialPath(expected[build]));
        ASSERT_NE(asset, nullptr);
        for (auto* renderer : gm->WaterRender->gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
            SCOPED_TRACE("build " + std::to_string(build + 1) + ", " + renderer->name());
            ASSERT_EQ(renderer->materialCount(), 1);
            EXPECT_NE(renderer->sharedMaterial(), asset) << "a private copy, not the shared asset";
            EXPECT_TRUE(renderer->sharedMaterial()->name().starts_with(asset->name()));
            EXPECT_TRUE(renderer->sharedMaterial()->color() == asset->color());
        }
    }
    EXPECT_EQ(gm->CurWaterMatIndex, 9);
}

TEST_F(GameManagerTest, LevelSourceFollowsLevelAndTutorialState) {
    const Balls table1 = {{1, 2, 1, 2}, {2, 1, 2, 1}, {}};
    // Differs from the table board and has container 1 selected, so a board from the wrong source
    // is noticed.
    const std::string record =
        R"([{"IsSelect":false,"AllBalls":[{"TypeIndex":1},{"TypeIndex":2}]},)"
        R"({"IsSelect":true,"AllBalls":[{"TypeIndex":2},{"TypeIndex":1},{"TypeIndex":2}]},)"
        R"({"IsSelect":false,"AllBalls":[{"TypeIndex":1},{"TypeIndex":2},{"TypeIndex":1}]}])";
    enum class Source { Table, Record, Random };
    struct Case {
        const char* what;
        int level;
        int tutorialStep;
        bool recordOnDisk;
        Source source;
    };
    // The record is used only while the tutorial is under way: step 5 takes it, step 12 does not.
    // Levels 1 and 3 are in the tables, so 4 lies beyond them and becomes random.
    const Case cases[] = {
        {"first start", 1, 0, false, Source::Table},
        {"tutorial interrupted with its record", 1, 5, true, Source::Record},
        {"tutorial finished, record ignored", 1, 12, true, Source::Table},
        {"one beyond the tables", 4, 12, false, Source::Random},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        SetLevel(1, table1);
        SetLevel(3, {{1}});
        GameData::Instance().SetCurFtueStep(c.tutorialStep);
        if (c.recordOnDisk) {
            ASSERT_TRUE(engine::Files::WriteAtomic(m_Dir.File("ftrec.rec"), record));
        }
        GameManager* gm = Play(c.level);
        switch (c.source) {
            case Source::Table:
                EXPECT_EQ(BoardJson(), GameBallContainer::BoardToJson(GameData::Instance().GetContainerByLevel(1)));
                EXPECT_EQ(gm->SelectedIndex(), -1);
                break;
            case Source::Record: {
                EXPECT_EQ(BoardJson(), record);
                EXPECT_EQ(gm->SelectedIndex(), 1);
                GameBallInfoControl* top = View(1)->AllBalls.back().Get();
                EXPECT_EQ(top->transform()->localPosition().y, View(1)->UpPosY);
                Tap(1);
                EXPECT_EQ(gm->SelectedIndex(), -1);
                EXPECT_EQ(GameData::Instance().LevelPlayedStep, 1);
                break;
            }
            case Source::Random:
                EXPECT_GE(gm->AllBallContainers.size(), 10u);
                EXPECT_LE(gm->AllBallContainers.size(), 15u);
                EXPECT_EQ(gm->m_LastRandomLevel(), 4);
                // A new random board is written to disk as it is built, selection flags included,
                // so a later start can restore it.
                EXPECT_EQ(engine::Files::ReadAll(gm->m_RandomLevelRecordFilePath()).value_or(""), BoardJson());
                break;
        }
    }
}

TEST_F(GameManagerTest, UnreadableRecordsFallBack) {
    struct Case {
        const char* what;
        bool tutorial;
        std::string contents;
    };
    // The contents fail at different depths: no JSON, JSON that is no board, a board with no
    // containers, and a ball whose colour is text.
    const Case cases[] = {
        {"tutorial record not JSON", true, "{\"IsSelect\": tr"},
        {"tutorial record not a board", true, R"({"IsSelect":true})"},
        {"tutorial record without containers", true, "[]"},
        {"random record not JSON", false, "\x01\x02garbage"},
        {"random record with a bad ball", false, R"([{"AllBalls":[{"TypeIndex":"red"}]}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        SetLevel(1, {{1, 1}, {1, 1}});
        GameData::Instance().SetCurFtueStep(c.tutorial ? 3 : 12);
        const std::string path = m_Dir.File(c.tutorial ? "ftrec.rec" : "rlrec.rec");
        ASSERT_TRUE(engine::Files::WriteAtomic(path, c.contents));
        // Marks the record as belonging to level 2, the one played below, so the file is read and
        // found unusable.
        if (!c.tutorial) engine::Prefs::SetInt(GameManager::LastRandomLevelKey, 2);
        LogCapture log;
        GameManager* gm = Play(c.tutorial ? 1 : 2);
        if (c.tutorial) {
            EXPECT_TRUE(log.Contains("Tutorial record"));
            EXPECT_EQ(BoardJson(), GameBallContainer::BoardToJson(GameData::Instance().GetContainerByLevel(1)));
        } else {
            EXPECT_TRUE(log.Contains("Random-level record"));
            EXPECT_GE(gm->AllBallContainers.size(), 10u);
            EXPECT_EQ(engine::Files::ReadAll(path).value_or(""), BoardJson()) << "the record is replaced";
        }
    }
}

TEST_F(GameManagerTest, TutorialProgressIsSavedWithTheLiftedBall) {
    SetLevel(1, {{1, 2}, {2}, {}});
    GameManager* gm = Play(1);
    Tap(0);
    gm->SaveFtueProgress();
    // Saved while the ball hangs lifted: the file equals the live board, and the true flag in it
    // is what lets a restart show the ball raised again.
    EXPECT_EQ(engine::Files::ReadAll(gm->m_FtueRecordFilePath()).value_or(""), BoardJson());
    EXPECT_NE(BoardJson().find(R"("IsSelect":true)"), std::string::npos);
}

TEST_F(GameManagerTest, PlayTimeCountsWholeMinutes) {
    struct Case {
        float count, frame;
        bool minute;
        float after;
    } const cases[] = {
        {59.9f, 0.15f, true, 0.0f},
        {59.9f, 0.05f, false, 59.95f},
        {59.9f, 0.1f, false, 60.0f},
        {0.0f, 1.0f / 60.0f, false, 1.0f / 60.0f},
    };
    SetLevel(2, {{1}, {}});
    GameManager* gm = Play(2);
    // A minute is counted only when the sum goes beyond 60 s. 59.9 + 0.15 does so and the counter
    // restarts at 0, dropping the extra 0.05; 59.9 + 0.1 is exactly 60 and waits for the next
    // frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " + " + std::to_string(c.frame));
        GameData& data = GameData::Instance();
        data.SetTotalTime(7);
        GameData::PlayedTime = 2;
        data.LevelPlayedTime = 1.0f;
        gm->m_TimeCount = c.count;
        engine::World::Get().Frame(c.frame);
        EXPECT_EQ(data.TotalTime(), c.minute ? 8 : 7);
        EXPECT_EQ(GameData::PlayedTime, c.minute ? 3 : 2);
        EXPECT_NEAR(gm->m_TimeCount, c.after, 1e-4f);
        EXPECT_NEAR(data.LevelPlayedTime, 1.0f + c.frame, 1e-5f);
    }
}

TEST_F(GameManagerTest, UnlockHintShowsWhenTheNextBallSkinIsAffordable) {
    struct Case {
        const char* what;
        int ballSkins;
        int coins;
        bool newContainer;
        bool shown;
    } const cases[] = {
        {"3 skins, 200 coins", 3, 200, false, true},
        {"3 skins, 199 coins", 3, 199, false, false},
        {"starter skin, base price", 1, 100, false, true},
        {"starter skin, one coin short", 1, 99, false, false},
        {"every ball skin unlocked", 12, 100000, false, false},
        {"a new container waits", 12, 0, true, true},
        {"a new container waits, no coins", 1, 0, true, true},
    };
    // With a base price of 100 the next ball skin costs 100 after one unlocked skin and 200 after
    // three, and one coin less hides the hint. With all twelve unlocked, even 100000 coins do not
    // show it, while a waiting new container shows it without a coin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        GameData& data = GameData::Instance();
        data.LevelGld_1_100.Init("settings", "Unlock Ball Price,100\nLevelName\n");
        for (int i = 1; i <= c.ballSkins; ++i) data.UnlockSkin(GameData::BallType, i);
        SetLevel(2, {{1}, {}});
        GameManager* gm = Play(2);
        data.AddCoins(c.coins);
        data.SetHaveNewContainer(c.newContainer);
        ZelEvents::refreshStoreItemEvent.Invoke();
        EXPECT_EQ(gm->UnlockBtnTip->activeSelf(), c.shown);
        EXPECT_EQ(gm->IsInvoking("PlayUnlockBtnAnim"), c.shown);
    }
}

TEST_F(GameManagerTest, UnlockHintPulsesWhileShownAndStopsWhenHidden) {
    GameData& data = GameData::Instance();
    data.LevelGld_1_100.Init("settings", "Unlock Ball Price,100\nLevelName\n");
    data.UnlockSkin(GameData::BallType, 1);
    data.AddCoins(100);
    SetLevel(2, {{1}, {}});
    GameManager* gm = Play(2);
    engine::GameObject* tip = gm->UnlockBtnTip;
    ASSERT_TRUE(tip->activeSelf());
    auto posed = [tip] { return tip->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Pose"); };
    // The first pulse comes within 4 s of game time, later ones 5 to 20 s apart.
    for (int pulse = 0; pulse < 3; ++pulse) {
        SCOPED_TRACE("pulse " + std::to_string(pulse + 1));
        bool seen = false;
        // 21 s of frames, just over the longest gap of 20 s, so the loop ends even if no pulse
        // comes.
        for (int frame = 0; frame < 21 * 60 && !seen; ++frame) {
            ZelEvents::refreshStoreItemEvent.Invoke();  // refreshes while shown start no extra chain
            Frames(1);
            seen = posed();
        }
        EXPECT_TRUE(seen);
        EXPECT_TRUE(gm->IsInvoking("PlayUnlockBtnAnim"));
        // A second is enough for one pulse to end. Had the repeated refreshes started further
        // chains, another pulse could still be playing.
        Frames(60);
        EXPECT_FALSE(posed()) << "one pulse, not several at once";
    }
    // 99 coins no longer pay the price of 100, so the hint goes and the waiting pulse must be
    // cancelled with it.
    data.AddCoins(-1);
    ZelEvents::refreshStoreItemEvent.Invoke();
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_FALSE(gm->IsInvoking("PlayUnlockBtnAnim"));
}

TEST_F(GameManagerTest, BackKeyStopsAtTheController) {
    struct Older : IBackEventLister {
        int calls = 0;
        bool ProcessBackKeyEvent() override { return ++calls, true; }
    } older;
    SetLevel(2, {{1}, {}});
    GameData::Instance().SetCurLevel(2);
    // Loaded by hand so that the service and the older listener are there before the controller
    // starts and adds itself behind them. The key goes to the newest listener first and stops
    // there, so older is not called.
    engine::World::Get().LoadSceneNow(GameSceneIndex);
    auto* service = engine::GameObject::Create("Services")->AddComponent<ZelBackEventService>();
    service->AddListener(&older);
    Frames(2);
    ASSERT_EQ(service->Listeners().size(), 2u);
    EXPECT_EQ(service->Listeners().back(), GameManager::Instance);
    engine::Input::FeedKey("Escape", true);
    Frames(1);
    engine::Input::FeedKey("Escape", false);
    Frames(1);
    EXPECT_EQ(older.calls, 0);
    // older lives on this test's stack, so the service must not keep its pointer.
    service->RemoveListener(&older);
}

TEST_F(GameManagerTest, InputSwitchScalesTheSurface) {
    SetLevel(2, {{1}, {}});
    GameManager* gm = Play(2);
    gm->SetOperationStatus(false);
    // Input is switched off by scale: at one hundredth of its size the surface is too small for
    // the tap to hit.
    EXPECT_EQ(gm->operationControl->transform()->localScale(), engine::Vector3(0.01f));
    Tap(0);
    EXPECT_EQ(GameData::Instance().LevelPlayedStep, 0) << "a shrunken surface takes no tap";
    gm->SetOperationStatus(true);
    EXPECT_EQ(gm->operationControl->transform()->localScale(), engine::Vector3(1));
    Tap(0);
    EXPECT_EQ(GameData::Instance().LevelPlayedStep, 1);
}

TEST_F(GameManagerTest, ReleaseDoesNothingAndALiftActsAtTouchDown) {
    SetLevel(2, kMixedBoard);
    GameManager* gm = Play(2);
    // Called straight on the controller with no frame in between: the selection and the step are
    // set within the call, at touch down.
    gm->ProcessPressEvent(false, PointOf(0));
    EXPECT_EQ(gm->SelectedIndex(), -1);
    gm->ProcessPressEvent(true, PointOf(0));
    EXPECT_EQ(gm->SelectedIndex(), 0);
    EXPECT_EQ(GameData::Instance().LevelPlayedStep, 1);
}

TEST_F(GameManagerTest, ContainersShowSelectionFullnessAndFinish) {
    // 0 holds three reds, 1 a red on top of blue, 2 is full and mixed.
    SetLevel(2, {{1, 1, 1}, {2, 1}, {3, 3, 1, 3}});
    GameManager* gm = Play(2);
    auto glowing = [this](int pView) { return View(pView)->SelectGlow->activeSelf(); };

    Tap(1);
    EXPECT_TRUE(glowing(1));
    EXPECT_FALSE(glowing(0));

    // A full container shakes and comes back exactly to its place.
    const engine::Vector3 rest = View(2)->transform()->localPosition();
    // The press is spelled out instead of using Tap, because the shake has to be caught while it
    // runs; Tap would wait until it is over.
    engine::Input::FeedPointerPosition(PointOf(2));
    engine::Input::FeedPointerButton(true);
    Frames(1);
    engine::Input::FeedPointerButton(false);
    Frames(6);
    EXPECT_GT(std::abs(View(2)->transform()->localPosition().x - rest.x), 0.01f) << "shaking";
    Frames(40);
    EXPECT_EQ(View(2)->transform()->localPosition(), rest);
    EXPECT_FALSE(glowing(1)) << "the ball dropped back";

    // Four reds finish container 0: it wears its band only once the ball has landed.
    Tap(1);
    // Again without Tap: one frame after the press the ball is still on its way, and the band must
    // not show yet.
    engine::Input::FeedPointerPosition(PointOf(0));
    engine::Input::FeedPointerButton(true);
    Frames(1);
    engine::Input::FeedPointerButton(false);
    EXPECT_FALSE(View(0)->ShowsFinishCap());
    Frames(40);
    EXPECT_TRUE(View(0)->ShowsFinishCap());
    EXPECT_FALSE(View(1)->ShowsFinishCap());

    // Lifting its top ball takes the band off; dropping it back puts it on again.
    Tap(0);
    // The record still holds four equal balls while the top one is lifted, so the band depends on
    // the selection as well as on the colours.
    EXPECT_FALSE(View(0)->ShowsFinishCap());
    EXPECT_TRUE(glowing(0));
    Tap(0);
    EXPECT_TRUE(View(0)->ShowsFinishCap());
    EXPECT_FALSE(glowing(0));
    EXPECT_TRUE(gm->OperationStatus());
}

}  // namespace
