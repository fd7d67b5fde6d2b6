/*
 * Builds container views from records given as colour lists, drives them through lifting, dropping
 * back, moving and skin events, and steps frames to see what they show. Ball positions are read in
 * the view's own space, while selection, contents and the step count come from the record and
 * GameData. Shared state sits in singletons, preferences and the resource cache, so the fixture
 * resets it around each test. Tests that look at input or the win check add a controller before
 * they make views, because a view built as selected registers with it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameEvents.h"
#include "data/GameData.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "game/GameAnimatorEvents.h"
#include "game/GameBallContainerControl.h"
#include "game/GameBallInfoControl.h"
#include "game/GameManager.h"
#include "game/GameOperationControl.h"
#include "game/GameResources.h"
#include "support/EngineFixture.h"

using engine::Vector3;

namespace {

constexpr const char* kBallSkinKey = "CurSkinForball";
constexpr const char* kContainerSkinKey = "CurSkinForcontainer";

// Container views built from the packaged templates under a board object. A level controller
// is only added by the tests that watch input and the win check: it sits on an inactive
// object, so it never starts and never builds a board of its own.
class ContainerViewTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Clearing first drops whatever an earlier test registered; the other order would throw
        // away the templates that Make needs.
        engine::Resources::Clear();
        RegisterGameResources();
        engine::Prefs::DeleteKey(kBallSkinKey);
        engine::Prefs::DeleteKey(kContainerSkinKey);
        // A landing that wins advances the stored level, so the value is kept here and put back in
        // TearDown.
        m_SavedLevel = GameData::Instance().CurLevel();
        GameData::Instance().LevelPlayedStep = 0;
        board = engine::GameObject::Create("Board");
    }
    void TearDown() override {
        GameManager::Instance = nullptr;
        GameData::Instance().SetCurLevel(m_SavedLevel);
        engine::Prefs::DeleteKey(kBallSkinKey);
        engine::Prefs::DeleteKey(kContainerSkinKey);
        engine::Resources::Clear();
        EngineFixture::TearDown();
    }

    // pColours lists the balls from the bottom up, and pSelect makes the last one start lifted. pX
    // shifts the whole view sideways, which matters for moves because a ball keeps its world
    // position when it changes parent. The result is null if Create gives none.
    GameBallContainerControl* Make(std::vector<int> pColours, bool pSelect = false, float pX = 0) {
        auto record = std::make_shared<GameBallContainer>();
        record->IsSelect = pSelect;
        for (int colour : pColours) record->AllBalls.push_back(GameBallInfo{colour});
        GameBallContainerControl* view = GameBallContainerControl::Create(record, board->transform());
        if (view) view->transform()->SetLocalPosition({pX, 0, 0});
        return view;
    }

    GameManager* AddController() {
        engine::GameObject* holder = engine::GameObject::Create("GameManager");
        // Has to come before AddComponent, so that the controller is inactive from its first
        // moment.
        holder->SetActive(false);
        auto* manager = holder->AddComponent<GameManager>();
        manager->operationControl =
            engine::GameObject::CreateUI("InputSurface", holder->transform())->AddComponent<GameOperationControl>();
        GameManager::Instance = manager;
        return manager;
    }
    static bool InputOn() { return GameManager::Instance->OperationStatus(); }

    // pView must hold at least one ball, because back on an empty list is undefined.
    static GameBallInfoControl* Top(GameBallContainerControl* pView) { return pView->AllBalls.back().Get(); }
    // Compares in the parent's space with a tolerance of 0.001, enough for expected values rounded
    // to four decimals. A null ball ends only this helper, and the calling test goes on.
    static void ExpectAt(const char* pWhat, GameBallInfoControl* pBall, Vector3 pAt) {
        ASSERT_NE(pBall, nullptr) << pWhat;
        Vector3 p = pBall->transform()->localPosition();
        EXPECT_NEAR(p.x, pAt.x, 1e-3) << pWhat;
        EXPECT_NEAR(p.y, pAt.y, 1e-3) << pWhat;
        EXPECT_NEAR(p.z, pAt.z, 1e-3) << pWhat;
    }

    engine::GameObject* board = nullptr;
    int m_SavedLevel = 1;
};

}  // namespace

TEST_F(ContainerViewTest, FullAndFinishedFollowTheRecord) {
    struct Case {
        const char* what;
        std::vector<int> colours;
        bool full;
        bool finished;
    };
    // Four balls already make a container full, and a fifth from level data does not change that.
    // Finished means either empty or full with a single colour: three 2s are not finished, four 2s
    // are, and 1, 1, 3, 1 is full but not finished.
    const Case cases[] = {
        {"empty", {}, false, true},
        {"three of one colour", {2, 2, 2}, false, false},
        {"four of one colour", {2, 2, 2, 2}, true, true},
        {"four mixed", {1, 1, 3, 1}, true, false},
        {"five of one colour from level data", {5, 5, 5, 5, 5}, true, true},
        {"five with one odd", {5, 5, 5, 5, 6}, true, false},
    };
    for (const Case& c : cases) {
        GameBallContainerControl* view = Make(c.colours);
        ASSERT_NE(view, nullptr) << c.what;
        EXPECT_EQ(view->IsFull(), c.full) << c.what;
        EXPECT_EQ(view->IsFinished(), c.finished) << c.what;
    }
}

TEST_F(ContainerViewTest, BallsSitInTheirSlotsAndARestoredSelectionShowsItsTopBallLifted) {
    // The controller must exist before the views are made: the last check expects the selected
    // view to have made itself the current selection while it was built.
    GameManager* manager = AddController();
    GameBallContainerControl* resting = Make({1, 2, 3});
    GameBallContainerControl* lifted = Make({4, 5}, true);
    ASSERT_NE(resting, nullptr);
    ASSERT_NE(lifted, nullptr);

    EXPECT_EQ(resting->gameObject()->name(), "_Balls/BallContainerControl_0");
    EXPECT_EQ(lifted->gameObject()->name(), "_Balls/BallContainerControl_1");
    ASSERT_EQ(resting->AllBalls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        GameBallInfoControl* ball = resting->AllBalls[i].Get();
        EXPECT_EQ(ball->transform()->parent(), resting->SelfAnim->transform());
        EXPECT_EQ(ball->SelfInfo.TypeIndex, i + 1);
        // Entry i of the list rests at height i + 1, so the three balls sit at 1, 2 and 3.
        ExpectAt("resting slot", ball, {0, float(i + 1), 0});
    }
    ExpectAt("bottom of the lifted container", lifted->AllBalls[0].Get(), {0, 1, 0});
    ExpectAt("lifted top", Top(lifted), {0, lifted->UpPosY, 0});
    EXPECT_EQ(manager->CurSelectContainer.Get(), lifted);
}

TEST_F(ContainerViewTest, LiftAndDropBackCountStepsOnlyWhenTheyAct) {
    struct Case {
        const char* what;
        std::vector<int> colours;
        bool selected;
        std::vector<bool> calls;
        int steps;
        bool selectedAfter;
    };
    // A call counts a step only if it changes the state. Two lifts in a row give one step, a lift
    // and a drop back give two, and a drop back of a ball that was built lifted gives one. These
    // views have no controller, so both directions must also work without one.
    const Case cases[] = {
        {"lift on an empty container", {}, false, {true}, 0, false},
        {"drop back with nothing lifted", {1, 2}, false, {false}, 0, false},
        {"lift", {1, 2}, false, {true}, 1, true},
        {"lift twice", {1, 2}, false, {true, true}, 1, true},
        {"lift and drop back", {1, 2}, false, {true, false}, 2, false},
        {"drop back a restored lifted ball", {1, 2}, true, {false}, 1, false},
    };
    for (const Case& c : cases) {
        GameBallContainerControl* view = Make(c.colours, c.selected);
        GameData::Instance().LevelPlayedStep = 0;
        for (bool up : c.calls) {
            view->SetFirstBallUpDown(up);
            Frames(20);
        }
        EXPECT_EQ(GameData::Instance().LevelPlayedStep, c.steps) << c.what;
        EXPECT_EQ(view->SelfContainer->IsSelect, c.selectedAfter) << c.what;
        if (!c.colours.empty()) {
            float y = c.selectedAfter ? view->UpPosY : float(c.colours.size());
            ExpectAt(c.what, Top(view), {0, y, 0});
        }
    }
}

// Frame by frame at 60 frames per second, the call made between frames 0 and 1. Tweens move
// from the frame after they are made, or from the frame they are made in when a finished
// step makes them.
TEST_F(ContainerViewTest, LiftAndDropBackTimeline) {
    struct Check {
        int frame;
        Vector3 at;
        bool input;
    };
    struct Case {
        const char* what;
        bool up;
        Vector3 from;  // of the top ball of a container holding two balls
        std::vector<Check> checks;
    };
    // The heights follow from 1/60 s per frame. A 0.03 s step covers 5/9 of its way in its first
    // moving frame, so the lift passes 2 + 3.5 * 5/9 = 3.9444 and the rise to 7 passes 5.5 + 1.5 *
    // 5/9 = 6.3333. The 0.03 s pause takes 1.8 frames, which leaves 0.2 frame of falling at frame
    // 5: 7 - 5 * 0.2 / 5.4 = 6.8148. The return of a dragged ball slows towards its end: after 8
    // of 9 frames 1/81 of the 0.5 offset is left, 0.0062.
    const Case cases[] = {
        {"lift of a resting ball: input back at once, at 5.5 after 0.03 s",
         true,
         {0, 2, 0},
         {{0, {0, 2, 0}, false}, {1, {0, 2, 0}, true}, {2, {0, 3.9444f, 0}, true}, {3, {0, 5.5f, 0}, true}}},
        {"drop back: up to 7 in 0.03 s, input back, pause 0.03 s, down in 0.09 s",
         false,
         {0, 5.5f, 0},
         {{0, {0, 5.5f, 0}, false},
          {2, {0, 6.3333f, 0}, false},
          {3, {0, 7, 0}, true},
          {4, {0, 7, 0}, true},
          {5, {0, 6.8148f, 0}, true},
          {10, {0, 2.1852f, 0}, true},
          {11, {0, 2, 0}, true}}},
        {"lift of a dragged-off ball: back over the axis in 0.15 s first",
         true,
         {0.5f, 2, 0.5f},
         {{8, {0.0062f, 2, 0.0062f}, false}, {9, {0, 2, 0}, true}, {11, {0, 5.5f, 0}, true}}},
        {"drop back of a dragged ball: to (0, 7, 0) in 0.15 s, then the drop",
         false,
         {1.5f, 5.5f, -0.5f},
         {{9, {0, 7, 0}, false},
          {10, {0, 7, 0}, false},
          {11, {0, 7, 0}, true},
          {18, {0, 2.1852f, 0}, true},
          {19, {0, 2, 0}, true}}},
    };
    AddController();
    for (const Case& c : cases) {
        // A lift needs a container that is not selected and a drop back needs one that is, hence
        // the negated flag.
        GameBallContainerControl* view = Make({1, 2}, !c.up);
        Top(view)->transform()->SetLocalPosition(c.from);
        GameManager::Instance->SetOperationStatus(true);
        view->SetFirstBallUpDown(c.up);
        int frame = 0;
        for (const Check& check : c.checks) {
            // Check frames are counted from the call, so only the difference to the previous check
            // is run; the lists must be in rising order.
            Frames(check.frame - frame);
            frame = check.frame;
            std::string what = std::string(c.what) + " @ frame " + std::to_string(frame);
            ExpectAt(what.c_str(), Top(view), check.at);
            EXPECT_EQ(InputOn(), check.input) << what;
        }
    }
}

TEST_F(ContainerViewTest, MoveTravelsAboveTheDestinationThenLandsAndChecksForAWin) {
    GameManager* manager = AddController();
    GameBallContainerControl* from = Make({2, 1}, true, -3);
    GameBallContainerControl* to = Make({1, 1, 1}, false, 3);
    GameBallContainerControl* done = Make({2, 2, 2, 2}, false, 0);
    // The controller's board is the destination and a finished container, so the landing
    // completes it and the win check advances the stored level.
    manager->m_AllContainerCtrl = {to, done};
    // The source view is left off the board, so the ball of colour 2 that stays in it does not
    // hold up the win.
    manager->AllBallContainers = {to->SelfContainer, done->SelfContainer};
    // The win stores the level after the one being played, so 41 becomes 42.
    manager->CurPlayLevel = 41;
    GameData::Instance().SetCurLevel(41);
    GameBallInfoControl* ball = Top(from);
    Vector3 world = ball->transform()->position();

    from->SelfContainer->IsSelect = false;
    // The ball changes parent at once but keeps its place in the world: coming from x -3 to a
    // container at x 3, it starts at local x -6. The step is counted here too, and input goes off
    // until the ball hangs above the destination.
    to->MoveBall(from);
    EXPECT_EQ(GameData::Instance().LevelPlayedStep, 1);
    EXPECT_FALSE(InputOn());
    EXPECT_EQ(ball->transform()->parent(), to->SelfAnim->transform());
    ExpectAt("kept its world position", ball, to->SelfAnim->transform()->InverseTransformPoint(world));

    Frames(8);
    EXPECT_FALSE(InputOn());
    EXPECT_EQ(from->AllBalls.size(), 2u) << "lists change on arrival only";
    // Eight of nine frames leave 1/81 of the way: -6 / 81 = -0.0741 sideways and 7 - 1.5 / 81 =
    // 6.9815 in height.
    ExpectAt("frame 8, almost above", ball, {-0.0741f, 6.9815f, 0});

    Frames(1);
    ExpectAt("frame 9, above the destination", ball, {0, 7, 0});
    EXPECT_TRUE(InputOn());
    // On arrival the ball leaves the source's view list and record and joins the destination's, in
    // the same frame that input returns. A press made while it is still falling therefore sees the
    // final contents.
    ASSERT_EQ(from->AllBalls.size(), 1u);
    ASSERT_EQ(from->SelfContainer->AllBalls.size(), 1u);
    ASSERT_EQ(to->AllBalls.size(), 4u);
    EXPECT_EQ(to->AllBalls.back().Get(), ball);
    EXPECT_EQ(to->SelfContainer->AllBalls.back().TypeIndex, 1);

    Frames(10);
    EXPECT_GT(ball->transform()->localPosition().y, 4.0f);
    EXPECT_EQ(GameData::Instance().CurLevel(), 41) << "no win check before landing";
    EXPECT_FALSE(to->SelfAnim->GetCurrentAnimatorStateInfo(0).IsName("Pose"));

    Frames(1);
    ExpectAt("frame 20, landed in slot 4", ball, {0, 4, 0});
    EXPECT_EQ(GameData::Instance().CurLevel(), 42) << "the win check ran on landing";
    EXPECT_TRUE(to->SelfAnim->GetCurrentAnimatorStateInfo(0).IsName("Pose"));
}

TEST_F(ContainerViewTest, OnlyAMoveThatFinishesANonEmptyContainerPlaysTheFinishAnimation) {
    struct Case {
        const char* what;
        std::vector<int> destination;
        bool plays;
    };
    // Finishing takes four equal balls after the move. 3, 3, 3 plus 3 qualifies; 3, 3, 4 plus 3 is
    // full but mixed; and an empty destination ends with a single ball, which is no longer the
    // finished empty state.
    const Case cases[] = {
        {"completes four of one colour", {3, 3, 3}, true},
        {"fills with a mixed colour", {3, 3, 4}, false},
        {"first ball into an empty container", {}, false},
    };
    for (const Case& c : cases) {
        GameBallContainerControl* from = Make({1, 3}, true, -2);
        GameBallContainerControl* to = Make(c.destination, false, 2);
        from->SelfContainer->IsSelect = false;
        to->MoveBall(from);
        Frames(25);
        EXPECT_EQ(to->SelfAnim->GetCurrentAnimatorStateInfo(0).IsName("Pose"), c.plays) << c.what;
        EXPECT_EQ(to->SelfContainer->AllBalls.size(), c.destination.size() + 1) << c.what;
    }
}

TEST_F(ContainerViewTest, MoveWithoutABallOrOntoItselfChangesNothing) {
    GameBallContainerControl* empty = Make({});
    GameBallContainerControl* full = Make({1, 1, 1, 1});
    // Each of these calls has to give up before it counts a step or takes a ball from an empty
    // list.
    empty->MoveBall(empty);
    full->MoveBall(empty);
    full->MoveBall(nullptr);
    Frames(25);
    EXPECT_EQ(GameData::Instance().LevelPlayedStep, 0);
    EXPECT_EQ(full->AllBalls.size(), 4u);
    EXPECT_TRUE(empty->AllBalls.empty());
}

TEST_F(ContainerViewTest, ATapDuringAFallFinishesItBeforeLifting) {
    // Input comes back while a dropped ball still falls; lifting it again at once must not
    // leave the old fall pulling it back into the container.
    GameBallContainerControl* view = Make({1, 2}, true);
    view->SetFirstBallUpDown(false);
    // Input is back at frame 3 and the fall ends at frame 11, so frame 4 is inside the window in
    // which a player can press again.
    Frames(4);
    view->SetFirstBallUpDown(true);
    Frames(20);
    ExpectAt("lifted again", Top(view), {0, view->UpPosY, 0});
}

TEST_F(ContainerViewTest, SkinChangesSwapModelsAndKeepBallColours) {
    GameBallContainerControl* view = Make({3, 5});
    auto ballModel = [&](int i) { return view->AllBalls[i]->CurBallModel.Get(); };
    engine::GameObject* firstBall = ballModel(0);
    engine::GameObject* container = view->CurContainerModel.Get();
    ASSERT_NE(firstBall, nullptr);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(firstBall->name(), "_Balls/skin_ball_001");
    EXPECT_EQ(container->name(), "_Balls/skin_container_001");

    // The same skin again changes nothing, and unknown types are ignored.
    GameEvents::SelectUnlockItemAc.Invoke("ball", 1);
    GameEvents::SelectUnlockItemAc.Invoke("hat", 4);
    EXPECT_EQ(ballModel(0), firstBall);
    EXPECT_EQ(view->CurContainerModel.Get(), container);

    // A raw pointer to a destroyed model would dangle; the weak one turns empty and can be tested.
    engine::Weak<engine::GameObject> firstBallRef(firstBall);
    engine::Prefs::SetInt(kBallSkinKey, 4);
    GameEvents::SelectUnlockItemAc.Invoke("ball", 4);
    Frames(1);
    EXPECT_FALSE(firstBallRef) << "the old model is gone";
    EXPECT_EQ(view->CurContainerModel.Get(), container);
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* model = ballModel(i);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->name(), "_Balls/skin_ball_004");
        // The material comes from the ball's colour number, not from the skin, so colours 3 and 5
        // keep their materials on the new model.
        auto colour = engine::Resources::LoadMaterial(BallColorMaterialPath(view->AllBalls[i]->SelfInfo.TypeIndex));
        for (engine::Renderer* renderer : model->GetComponentsInChildren<engine::Renderer>(true))
            EXPECT_EQ(renderer->sharedMaterials(), std::vector<std::shared_ptr<engine::Material>>{colour});
    }

    engine::GameObject* secondBall = ballModel(0);
    engine::Prefs::SetInt(kContainerSkinKey, 7);
    GameEvents::SelectUnlockItemAc.Invoke("container", 7);
    ASSERT_NE(view->CurContainerModel.Get(), nullptr);
    EXPECT_EQ(view->CurContainerModel->name(), "_Balls/skin_container_007");
    EXPECT_EQ(view->CurContainerModel->transform()->parent(), view->SelfAnim->transform());
    EXPECT_EQ(ballModel(0), secondBall);
}

TEST_F(ContainerViewTest, ADestroyedViewNoLongerListensToSkinChanges) {
    size_t before = GameEvents::SelectUnlockItemAc.Count();
    GameBallContainerControl* view = Make({1});
    EXPECT_EQ(GameEvents::SelectUnlockItemAc.Count(), before + 1);
    engine::Object::Destroy(view->gameObject());
    Frames(1);
    EXPECT_EQ(GameEvents::SelectUnlockItemAc.Count(), before);
    engine::Prefs::SetInt(kBallSkinKey, 2);
    // With a listener left behind, this call would reach a destroyed view.
    GameEvents::SelectUnlockItemAc.Invoke("ball", 2);
}

TEST_F(ContainerViewTest, MissingSkinResourcesLeaveTheViewBare) {
    // Neither skin 13 nor colour 15 has a resource. The ball control is still made, so code that
    // uses CurBallModel has to allow for null.
    engine::Prefs::SetInt(kBallSkinKey, 13);
    LogCapture log;
    GameBallContainerControl* view = Make({15});
    ASSERT_EQ(view->AllBalls.size(), 1u);
    EXPECT_EQ(view->AllBalls[0]->CurBallModel.Get(), nullptr);
    EXPECT_TRUE(view->AllBalls[0]->CurMats.empty());
    EXPECT_TRUE(log.lines.empty());
}

// The selection light and the finish band with its pool get their meshes when they first show,
// and keep them: a resting container holds none, a restored selection and a finished container
// show theirs, and hiding and showing again reuses the mesh made the first time.
TEST_F(ContainerViewTest, SelectionLightAndFinishBandMakeTheirMeshesWhenFirstShown) {
    AddController();
    GameBallContainerControl* resting = Make({1, 2, 3});
    GameBallContainerControl* lifted = Make({4, 5}, true, 3);
    GameBallContainerControl* finished = Make({2, 2, 2, 2}, false, 6);
    ASSERT_NE(resting, nullptr);
    ASSERT_NE(lifted, nullptr);
    ASSERT_NE(finished, nullptr);
    auto part = [](GameBallContainerControl* pView, const char* pPath) -> engine::GameObject* {
        engine::Transform* t = pView->transform()->Find(pPath);
        if (!t && pView->SelfAnim) t = pView->SelfAnim->transform()->Find(pPath);
        return t ? t->gameObject() : nullptr;
    };
    // Null stands for a missing part, a missing filter and a filter without a mesh alike. For the
    // resting view the part is therefore asserted before its mesh is expected to be null.
    auto mesh = [&](GameBallContainerControl* pView, const char* pPath) -> std::shared_ptr<engine::Mesh> {
        engine::GameObject* g = part(pView, pPath);
        auto* filter = g ? g->GetComponent<engine::MeshFilter>() : nullptr;
        return filter ? filter->mesh() : nullptr;
    };
    const char* parts[] = {"SelectGlow", "SelectGlow/Ring", "FinishCap", "Pool"};
    for (const char* p : parts) {
        ASSERT_NE(part(resting, p), nullptr) << p;
        EXPECT_EQ(mesh(resting, p), nullptr) << "resting " << p;
    }
    for (const char* p : {"SelectGlow", "SelectGlow/Ring"}) {
        ASSERT_NE(mesh(lifted, p), nullptr) << "lifted " << p;
        EXPECT_FALSE(mesh(lifted, p)->vertices.empty()) << p;
        EXPECT_NE(mesh(lifted, p)->coarse, nullptr) << p;
    }
    EXPECT_EQ(mesh(lifted, "FinishCap"), nullptr);
    EXPECT_EQ(mesh(finished, "SelectGlow"), nullptr);
    ASSERT_TRUE(finished->ShowsFinishCap());
    for (const char* p : {"FinishCap", "Pool"}) {
        ASSERT_NE(mesh(finished, p), nullptr) << "finished " << p;
        EXPECT_FALSE(mesh(finished, p)->indices.empty()) << p;
    }

    // Holding the mesh keeps its address in use, so a newly made one could not compare equal by
    // chance.
    std::shared_ptr<engine::Mesh> band = mesh(finished, "FinishCap");
    part(finished, "FinishCap")->SetActive(false);
    part(finished, "FinishCap")->SetActive(true);
    EXPECT_EQ(mesh(finished, "FinishCap"), band);
}
