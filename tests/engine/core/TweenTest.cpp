/*
 * Checks the timing, values and lifetime of tweens by stepping the world frame by frame and
 * reading the animated objects. Most tests use steps of an eighth of a second, which lets
 * positions be worked out by hand. The cases cover easing curves, delays, completion callbacks,
 * killing, destroyed targets, moving parents, time scale and bad input. Tweens live in global
 * state that must be installed after the world is set up and emptied before the fixture is taken
 * down.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ease.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Runs a callback in its per-frame step, to make tweens at a chosen moment of a frame.
class Driver : public Component {
public:
    // The callback is optional; a Driver without one does nothing in its step.
    void Update() override {
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;
};

// Anything with alpha()/SetAlpha() can be faded.
class FakeGroup : public Component {
public:
    float alpha() const { return m_Alpha; }
    void SetAlpha(float pAlpha) { m_Alpha = pAlpha; }

private:
    float m_Alpha = 1;
};

// Compares each axis on its own, for positions that go through a parent's transform and may be
// slightly off.
void ExpectNear(Vector3 pActual, Vector3 pExpected) {
    EXPECT_NEAR(pActual.x, pExpected.x, 1e-4f);
    EXPECT_NEAR(pActual.y, pExpected.y, 1e-4f);
    EXPECT_NEAR(pActual.z, pExpected.z, 1e-4f);
}

class TweenTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Tweens::Install();
    }
    void TearDown() override {
        // Tweens left over here may hold callbacks that refer to locals of the finished test body,
        // so they are dropped before the rest is taken down.
        Tweens::KillAll();
        EngineFixture::TearDown();
    }
    // Frames of an exactly representable length, so expected values are exact.
    static constexpr float kEighth = 0.125f;
    void Eighths(int pCount) {
        for (int i = 0; i < pCount; ++i) World::Get().Frame(kEighth);
    }
    Transform* Make(const char* pName, Transform* pParent = nullptr) {
        return GameObject::Create(pName, pParent)->transform();
    }
};

TEST_F(TweenTest, ValuesFollowTheCurveAndEndExactlyAtTarget) {
    // One second from 0 to 10, sampled after whole eighths of a second.
    struct Case {
        Ease ease;
        int frames;
        float expected;
    };
    // The values are 10 times the curve. OutQuad after 2 of 8 frames is 1 - 0.75 * 0.75 = 0.4375,
    // so 4.375; OutCubic at half time is 1 - 0.125 = 0.875, so 8.75. The Back curves leave the
    // range on purpose, to 10.88 and -0.88.
    const Case cases[] = {
        {Ease::Linear, 2, 2.5f},        {Ease::Linear, 6, 7.5f},       {Ease::InQuad, 4, 2.5f},
        {Ease::OutQuad, 2, 4.375f},     {Ease::OutQuad, 4, 7.5f},      {Ease::InOutQuad, 2, 1.25f},
        {Ease::InOutQuad, 6, 8.75f},    {Ease::OutCubic, 4, 8.75f},    {Ease::OutSine, 4, 7.0710678f},
        {Ease::OutBack, 4, 10.876975f}, {Ease::InBack, 4, -0.876975f}, {Ease::OutBounce, 4, 7.65625f},
        {Ease::OutBack, 8, 10.0f},      {Ease::OutElastic, 8, 10.0f},  {Ease::InExpo, 8, 10.0f},
    };
    Transform* t = Make("Ball");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " after " + std::to_string(c.frames) + " frames");
        // The rows share one object, and most leave their tween unfinished, so it is removed
        // before the position goes back to 0.
        Tweens::KillAll();
        t->SetLocalPosition({0, 0, 0});
        Tween tween = Tweens::MoveLocalX(t, 10, 1.0f).SetEase(c.ease);
        Eighths(c.frames);
        // Eight eighths are the full second: the end value must be hit exactly, with no tolerance,
        // and the tween must be over.
        if (c.frames == 8) {
            EXPECT_EQ(t->localPosition().x, 10.0f);
            EXPECT_FALSE(tween.IsActive());
        } else {
            EXPECT_NEAR(t->localPosition().x, c.expected, 1e-4f);
        }
    }
}

TEST_F(TweenTest, EveryCurveStartsAtZeroEndsAtOneAndIsFoundByName) {
    // Relies on the curves being numbered from 0 to EaseCount - 1 without gaps.
    for (int i = 0; i < EaseCount; ++i) {
        Ease e = Ease(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    // Names are matched with their case, so this spelling finds no curve.
    EXPECT_FALSE(EaseFromName("outquad").has_value());
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
    Transform* t = Make("Ball");
    Tween tween = Tweens::MoveLocalX(t, 10, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    Eighths(1);
    EXPECT_EQ(t->localPosition().x, 0.0f);
    // Moved during the delay, so the tween has to start from 4. One eighth into the half second is
    // a quarter of the way: 4 + 6 * 0.25 = 5.5. A start value read at creation would give 2.5.
    t->SetLocalPosition({4, 0, 0});
    Eighths(1);
    EXPECT_EQ(t->localPosition().x, 4.0f);
    Eighths(1);
    EXPECT_FLOAT_EQ(t->localPosition().x, 5.5f);
    Eighths(1);
    EXPECT_FLOAT_EQ(t->localPosition().x, 7.0f);
    EXPECT_TRUE(tween.IsActive());
    Eighths(2);
    EXPECT_EQ(t->localPosition().x, 10.0f);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, CompletionRunsOnceAfterTheEndValueAndMayRestartTheSameProperty) {
    Transform* t = Make("Ball");
    int first = 0, second = 0;
    float seenAtCompletion = -1;
    long long zeroCallFrame = -1;
    // The callback starts a tween back to 0 on the property that has just finished, and a call
    // with no delay. That call still runs on frame 2, while the new move takes its first step on
    // frame 3, from 10 to 5.
    Tweens::MoveLocalX(t, 10, 0.25f).OnComplete([&] {
        ++first;
        seenAtCompletion = t->localPosition().x;
        Tweens::MoveLocalX(t, 0, 0.25f).SetEase(Ease::Linear).OnComplete([&] { ++second; });
        Tweens::DelayedCall(nullptr, 0, [&] { zeroCallFrame = Time::frameCount(); });
    });
    Eighths(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(seenAtCompletion, 10.0f);
    EXPECT_EQ(t->localPosition().x, 10.0f);
    EXPECT_EQ(zeroCallFrame, 2);
    Eighths(1);
    EXPECT_FLOAT_EQ(t->localPosition().x, 5.0f);
    // More frames than the way back needs, to show that neither callback runs a second time.
    Eighths(6);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(t->localPosition().x, 0.0f);
    EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, KillByObjectEndsItsAndItsComponentsTweensWithoutCallbacks) {
    Transform* a = Make("A");
    Transform* child = Make("Child", a);
    Transform* b = Make("B");
    auto* group = a->gameObject()->AddComponent<FakeGroup>();
    int callbacks = 0;
    auto count = [&] { ++callbacks; };
    Tween move = Tweens::MoveLocal(a, {1, 1, 1}, 1).OnComplete(count);
    Tweens::Alpha(group, 0, 1).SetEase(Ease::Linear).OnComplete(count);
    Tweens::Scale(child, {2, 2, 2}, 0.5f);
    Tweens::MoveLocalY(b, 3, 0.5f);
    Eighths(2);
    // Two of eight frames take the alpha from 1 down to 0.75, and it must stay there after the
    // kill.
    EXPECT_FLOAT_EQ(group->alpha(), 0.75f);

    // The count is 2: the move on the transform and the fade on the FakeGroup, both belonging to
    // A. The child is an object of its own, so its tween goes on.
    EXPECT_EQ(Tweens::Kill(a->gameObject()), 2);
    EXPECT_FALSE(Tweens::IsTweening(a->gameObject()));
    EXPECT_FALSE(move.IsActive());
    // A handle to a dead tween still accepts chained calls, and they must not bring it back.
    move.SetEase(Ease::InBack).SetDelay(1).Kill();
    EXPECT_TRUE(Tweens::IsTweening(child->gameObject()));
    EXPECT_TRUE(Tweens::IsTweening(b));
    Eighths(10);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FLOAT_EQ(group->alpha(), 0.75f);
    EXPECT_EQ(child->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(b->localPosition().y, 3.0f);
}

TEST_F(TweenTest, KillCanCompleteAndIsSafeInsideCallbacks) {
    Transform* a = Make("A");
    Transform* b = Make("B");
    int aDone = 0, bDone = 0;
    Tweens::MoveLocalX(a, 10, 1).SetDelay(0.5f).OnComplete([&] { ++aDone; });
    // Killing with completion works even during the delay: the object jumps to its target and the
    // callback runs once.
    EXPECT_EQ(Tweens::Kill(a, true), 1);
    EXPECT_EQ(a->localPosition().x, 10.0f);
    EXPECT_EQ(aDone, 1);

    // Both end in the same step; the first, made earlier, kills the second before its turn.
    Tween victim;
    // The lambda takes victim by reference, so it sees the tween assigned on the next line, before
    // any frame has run.
    Tweens::DelayedCall(a, 0.125f, [&] { victim.Kill(); });
    victim = Tweens::MoveLocalX(b, 5, 0.125f).OnComplete([&] { ++bDone; });
    Eighths(4);
    EXPECT_EQ(aDone, 1);
    EXPECT_EQ(bDone, 0);
    EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, TweensDieWithTheirDestroyedObjectOrComponent) {
    Transform* a = Make("A");
    auto* group = a->gameObject()->AddComponent<FakeGroup>();
    int updates = 0, callbacks = 0;
    Tweens::Value(group, 0.0f, 1.0f, 1, [&](float) { ++updates; }).OnComplete([&] { ++callbacks; });
    Tweens::MoveLocalX(a, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++callbacks; });
    Tweens::DelayedCall(a->gameObject(), 2.0f, [&] { ++callbacks; });
    Eighths(1);

    // Destruction waits for the end of the frame, so the tween may still update once more. That is
    // why the count to compare with is taken after the next step.
    Object::Destroy(group);
    Eighths(1);
    int updatesBefore = updates;
    Eighths(1);
    EXPECT_EQ(updates, updatesBefore);
    // Three eighths at 10 units per second. The move belongs to the transform and outlives the
    // destroyed FakeGroup.
    EXPECT_FLOAT_EQ(a->localPosition().x, 3.75f);
    EXPECT_EQ(Tweens::Count(), 2);

    Object::Destroy(a->gameObject());
    Eighths(10);
    EXPECT_EQ(callbacks, 0);
    // Only 13 eighths, or 1.625 s, have passed, so the 2 s call was not due yet; it is this count
    // that shows it went with its object.
    EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, LocalMoveFollowsAMovedParentWorldMoveKeepsItsWorldPath) {
    Transform* parent = Make("Parent");
    parent->SetPosition({10, 0, 0});
    Transform* local = Make("Local", parent);
    Transform* world = Make("World", parent);
    Tweens::MoveLocal(local, {0, 5, 0}, 1).SetEase(Ease::Linear);
    Tweens::Move(world, {0, 5, 0}, 1).SetEase(Ease::Linear);
    // Half way, the local move has added 2.5 in y under the parent at x = 10, while the world move
    // has gone from x = 10 to x = 5.
    Eighths(4);
    ExpectNear(local->position(), {10, 2.5f, 0});
    ExpectNear(world->position(), {5, 2.5f, 0});

    // The local move is carried along to x = 20. The world move ignores the jump: after 5 of 8
    // frames x is 10 - 6.25 = 3.75.
    parent->SetPosition({20, 0, 0});
    Eighths(1);
    ExpectNear(local->position(), {20, 3.125f, 0});
    ExpectNear(world->position(), {3.75f, 3.125f, 0});
    Eighths(3);
    ExpectNear(local->localPosition(), {0, 5, 0});
    ExpectNear(local->position(), {20, 5, 0});
    ExpectNear(world->position(), {0, 5, 0});
}

TEST_F(TweenTest, CompletesOnTheFirstFrameAtOrPastItsEndTime) {
    // Made in the per-frame step of frame 3; a move must not be at its target one frame before
    // completion. 1/50 s as a float is a little short of 0.02, so five such frames sum to just
    // under 0.1 s and must still count as 0.1 s.
    struct Case {
        const char* what;
        float step;
        float delay;
        float seconds;
        // Frames from the one that makes the tween to the one that completes it. For 0.03 s at
        // 1/60 s a frame that is 2, as one frame is too short; 0.03 s of delay plus 0.09 s needs
        // 7.2 frames, so 8. With no time at all it is 0, the same frame.
        int framesAfter;
    };
    constexpr float k60 = 1.0f / 60.0f;
    const Case cases[] = {
        {"move", k60, 0, 0.25f, 15},    {"call", k60, 0, 0.25f, 15}, {"move", k60, 0, 0.03f, 2},
        {"move", k60, 0.03f, 0.09f, 8}, {"call", k60, 0, 0, 0},      {"move", k60, 0, 0, 0},
        {"move", 0.02f, 0, 0.1f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " step " + std::to_string(c.step) + " delay " + std::to_string(c.delay) +
                     " over " + std::to_string(c.seconds));
        // Frame numbers must start over for each row, since the driver waits for frame 3. Tweens
        // are installed again after the world was reset.
        World::Get().Reset();
        Time::Reset();
        Tweens::Install();
        Transform* ball = Make("Ball");
        auto* driver = ball->gameObject()->AddComponent<Driver>();
        long long madeAt = -1, doneAt = -1;
        int done = 0;
        driver->onUpdate = [&] {
            if (Time::frameCount() != 3) return;
            madeAt = Time::frameCount();
            auto finish = [&] {
                doneAt = Time::frameCount();
                ++done;
            };
            if (std::string(c.what) == "call")
                Tweens::DelayedCall(driver, c.seconds, finish).SetDelay(c.delay);
            else
                Tweens::MoveLocalY(ball, 7, c.seconds).SetEase(Ease::Linear).SetDelay(c.delay).OnComplete(finish);
        };
        auto run = [&](int pFrames) {
            for (int i = 0; i < pFrames; ++i) World::Get().Frame(c.step);
        };
        // Stops one frame before the expected completion: for 15 frames that is frame 17, with the
        // end due on frame 18. For 0 it stops at frame 2, before the tween is made, so there is
        // nothing to check yet.
        run(3 + c.framesAfter - 1);
        if (c.framesAfter > 0) {
            EXPECT_EQ(done, 0);
            EXPECT_NE(ball->localPosition().y, 7.0f);
        }
        // Long enough for each row to finish, with frames to spare in which a second completion
        // would show up in done.
        run(40);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(doneAt - madeAt, c.framesAfter);
        if (std::string(c.what) == "move") {
            EXPECT_EQ(ball->localPosition().y, 7.0f);
        }
    }
}

TEST_F(TweenTest, ScaledTweensStopAtTimeScaleZeroUnscaledOnesGoOn) {
    Transform* scaled = Make("Scaled");
    Transform* unscaled = Make("Unscaled");
    Time::SetTimeScale(0);
    Tweens::MoveLocalX(scaled, 10, 0.5f);
    Tweens::MoveLocalX(unscaled, 10, 0.5f).SetIgnoreTimeScale();
    // Four eighths of unscaled time are the whole 0.5 s, while scaled time has not moved at all.
    Eighths(4);
    EXPECT_EQ(scaled->localPosition().x, 0.0f);
    EXPECT_EQ(unscaled->localPosition().x, 10.0f);
}

TEST_F(TweenTest, BadInputIsLoggedAndIgnored) {
    LogCapture log;
    Tween none = Tweens::MoveLocal(nullptr, {1, 2, 3}, 1);
    // Id 0 marks a handle without a tween, and the chained calls below must accept it.
    EXPECT_EQ(none.id(), 0u);
    none.SetEase(Ease::OutBack).OnComplete([] {}).Kill(true);
    EXPECT_FALSE(Tweens::Value(nullptr, 0.0f, 1.0f, 1, nullptr).IsActive());
    EXPECT_TRUE(log.Contains("missing or destroyed object"));
    EXPECT_TRUE(log.Contains("without an update callback"));

    Transform* t = Make("Ball");
    // A negative length and an unknown easing are both logged, yet the tween is still made: it
    // reaches its target within one frame.
    Tween negative = Tweens::MoveLocalX(t, 4, -1).SetEase(Ease(999));
    EXPECT_TRUE(log.Contains("is not a length"));
    EXPECT_TRUE(log.Contains("easing 999 is unknown"));
    Eighths(1);
    EXPECT_EQ(t->localPosition().x, 4.0f);
    EXPECT_FALSE(negative.IsActive());
}

}  // namespace
