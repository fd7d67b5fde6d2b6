/*
 * Tests how an Animator moves through its states, poses objects from curves and fires clip events.
 * The fixture puts an EventLog and an Animator on one object; tests add states with hand-made
 * clips, step the world by chosen frame lengths, and read back the state info, the transforms and
 * the logged calls. Several tests cover the same span in small frames and in one large frame,
 * because the result must not depend on the frame rate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Records the animation events it receives as "method:argument".
class EventLog : public Component {
public:
    void Awake() override {
        // Each handler keeps its own copy of the method name, as the loop variable is gone by the
        // time an event arrives. An event without an argument is logged with a bare colon, as in
        // "Start:".
        for (std::string method : {"OnAnimEvents", "Start", "Mid", "End"})
            RegisterMethod(method, [this, method](const std::string& a) { calls.push_back(method + ":" + a); });
    }
    int Count(const std::string& pCall) const { return int(std::count(calls.begin(), calls.end(), pCall)); }
    std::vector<std::string> calls;
};

std::shared_ptr<AnimationClip> Clip(const std::string& pName, float pLength, bool pLoop = false) {
    return std::make_shared<AnimationClip>(pName, pLength, pLoop);
}

class AnimatorTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        go = GameObject::Create("anim");
        events = go->AddComponent<EventLog>();
        animator = go->AddComponent<Animator>();
    }
    void Step(float pSeconds, int pFrames = 1) {
        for (int i = 0; i < pFrames; ++i) World::Get().Frame(pSeconds);
    }
    GameObject* go = nullptr;
    EventLog* events = nullptr;
    Animator* animator = nullptr;
};
}  // namespace

TEST_F(AnimatorTest, StatesAreFoundByNameAndTheDefaultStartsOnEnable) {
    // The first state added is the default. It becomes current without a frame being run, although
    // the animator was enabled before it had any state.
    animator->AddState("Idle", Clip("idle", 1, true));
    animator->AddState("Pose", Clip("pose", 1));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    animator->Play("Pose");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Pose"));
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    LogCapture log;
    // An unknown name is logged and leaves the current state as it was.
    animator->Play("Missing");
    EXPECT_TRUE(log.Contains("no state named 'Missing'"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Pose"));
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(3).IsName("Pose"));  // a layer never played

    // Enabling again does not go back to Pose; it starts over from the default state.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, PlayStartsFromTheGivenNormalisedTimeOrTheDefaultStart) {
    struct Case {
        float normalizedTime;
        float cycleOffset;
        float startX;  // clip moves x from 0 to 4 over 2 s
    };
    // The cycle offset counts only when no start time is given. The default start with offset 0.25
    // begins at x = 0.25 * 4 = 1, and -1 acts the same way, while an explicit 0 starts at 0
    // whatever the offset is.
    const Case cases[] = {{Animator::kDefaultStart, 0, 0}, {Animator::kDefaultStart, 0.25f, 1},
                          {-1, 0.5f, 2},  {0, 0.5f, 0},  {0.5f, 0, 2}, {1, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "normalised " << c.normalizedTime << " offset " << c.cycleOffset);
        auto clip = Clip("move", 2);
        clip->AddCurve("", AnimatedProperty::LocalPosition, {{0, Vector3(0, 0, 0)}, {2, Vector3(4, 0, 0)}});
        AnimatorState state;
        state.name = "Move";
        state.clip = clip;
        state.cycleOffset = c.cycleOffset;
        // The name is used again in each round, so Play must find the state added last, with this
        // round's offset.
        animator->AddState(state);
        animator->Play("Move", 0, c.normalizedTime);
        EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, c.startX / 4);
        // A frame of no length applies the pose without moving time on.
        Step(0);
        EXPECT_FLOAT_EQ(go->transform()->localPosition().x, c.startX);
        Step(0.25f);
        // The clip moves 2 units a second, so a quarter second adds 0.5. Starting at the end, x
        // stays at 4, as the clip doesn't loop.
        EXPECT_FLOAT_EQ(go->transform()->localPosition().x, std::min(4.0f, c.startX + 0.5f));
    }
}

TEST_F(AnimatorTest, AStateHandsOverToItsNextStateWhenItsClipEnds) {
    // The third argument names the state that follows when the clip ends.
    animator->AddState("play", Clip("play", 1), "end");
    animator->AddState("end", Clip("end", 2));
    animator->Play("play", 0, 0);
    Step(0.25f, 3);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("play"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
    Step(0.5f);  // the quarter second past the end carries into the next state
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("end"));
    // 0.75 + 0.5 s is 0.25 s past the one-second clip, and 0.25 / 2 s = 0.125 of the next one.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f);
    Step(4);  // no next state: holds the last pose, time goes on
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("end"));
    // 4.25 s into a two-second clip is 2.125: the value is not held at 1.
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1);
}

TEST_F(AnimatorTest, CurvesPoseTheObjectAndItsNamedChildren) {
    auto* ball = GameObject::Create("Ball", go->transform());
    auto* shine = GameObject::Create("Shine", ball->transform());
    auto* panel = GameObject::CreateUI("Panel", go->transform());
    auto* group = panel->AddComponent<CanvasGroup>();
    auto clip = Clip("pose", 1);
    // Curve paths are child names starting from the animator's object, joined by slashes; the
    // empty path is that object itself.
    clip->AddCurve("", AnimatedProperty::LocalScale, {{0, Vector3(1)}, {1, Vector3(3)}});
    clip->AddCurve("Ball", AnimatedProperty::LocalEulerAngles, {{0, Vector3(0)}, {1, Vector3(0, 0, 90)}});
    clip->AddCurve("Ball/Shine", AnimatedProperty::LocalPosition, {{0, Vector3(0)}, {1, Vector3(0, 2, 0)}},
                   CurveInterpolation::Smooth);
    clip->AddCurve("Panel", AnimatedProperty::CanvasGroupAlpha, {{0, 1.0f}, {1, 0.0f}});
    // No child has this name. The curve is skipped and the other curves still apply.
    clip->AddCurve("Nowhere", AnimatedProperty::LocalPosition, {{0, Vector3(5)}});
    animator->AddState("Pose", clip);

    LogCapture log;
    Step(0.25f, 2);
    // Halfway through the one-second clip, so each value is midway between its two keys: scale 2
    // between 1 and 3, angle 45 between 0 and 90.
    EXPECT_FLOAT_EQ(go->transform()->localScale().y, 2);
    EXPECT_NEAR(ball->transform()->localEulerAngles().z, 45, 1e-3);
    EXPECT_FLOAT_EQ(shine->transform()->localPosition().y, 1);  // eased curve, halfway
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    Step(0.25f);
    EXPECT_LT(shine->transform()->localPosition().y, 1.75f);  // eased, not linear
    // Three frames have run by now, yet the path that can't be found is reported once, not once a
    // frame.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](auto& l) { return l.second.find("'Nowhere'") != std::string::npos; }),
              1);
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimesIncludingStartAndEnd) {
    auto clip = Clip("pose", 1);
    clip->AddEvent(0, "Start");
    clip->AddEvent(1, "End");
    // Added after the event at 1 but expected before it: events fire by time, not in the order
    // they were added.
    clip->AddEvent(0.5f, "OnAnimEvents", "ContainerFinishedAnim");
    animator->AddState("Pose", clip);
    const std::vector<std::string> once = {"Start:", "OnAnimEvents:ContainerFinishedAnim", "End:"};
    for (float step : {0.25f, 0.3f, 5.0f}) {
        SCOPED_TRACE(step);
        events->calls.clear();
        animator->Play("Pose", 0, 0);
        // Runs at least 3 s in each case (12, 10 and 1 frames), so an event that fired again after
        // the end would show. Steps of 0.3 s never land on 0.5 or 1, so events must also fire when
        // a frame passes over them.
        Step(step, int(std::ceil(3 / step)));
        EXPECT_EQ(events->calls, once);
    }
    events->calls.clear();
    // The event at 0 lies before the start and must stay out.
    animator->Play("Pose", 0, 0.5f);  // events exactly at the start time count
    Step(0.25f, 4);
    EXPECT_EQ(events->calls, (std::vector<std::string>{"OnAnimEvents:ContainerFinishedAnim", "End:"}));
}

TEST_F(AnimatorTest, LoopingClipsWrapAndFireAgainEveryPass) {
    auto clip = Clip("spin", 1, true);
    clip->AddCurve("", AnimatedProperty::LocalPosition, {{0, Vector3(0)}, {1, Vector3(4, 0, 0)}});
    clip->AddEvent(0, "Start");
    clip->AddEvent(0.5f, "Mid");
    animator->AddState("Spin", clip);
    struct Case {
        float step;
        int frames;
    };
    // Both cases cover 2.25 s. The single long frame must still fire the events of each pass it
    // crosses, and end a quarter into the third pass at x = 0.25 * 4 = 1.
    for (Case c : {Case{0.25f, 9}, Case{2.25f, 1}}) {
        SCOPED_TRACE(c.step);
        events->calls.clear();
        animator->Play("Spin", 0, 0);
        Step(c.step, c.frames);  // passes start at 0, 1 and 2; the middles at 0.5 and 1.5
        EXPECT_EQ(events->Count("Start:"), 3);
        EXPECT_EQ(events->Count("Mid:"), 2);
        EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 1);
        EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.25f);
    }
}

TEST_F(AnimatorTest, AnEventThatReplaysTheStateEndsThePass) {
    auto clip = Clip("pose", 1);
    clip->AddEvent(0, "Start");
    clip->AddEvent(1, "End");
    animator->AddState("Pose", clip);
    // Takes the place of the handler that EventLog registered for "End".
    events->RegisterMethod("End", [this] {
        events->calls.push_back("End:");
        animator->Play("Pose", 0, 0);
    });
    // The clip ends after 1 s of this frame, and the replay drops the other 9. If they ran on, the
    // state would replay itself again and again within one frame; instead the new pass fires its
    // Start in the next frame.
    Step(10);
    EXPECT_EQ(events->calls, (std::vector<std::string>{"Start:", "End:"}));
    Step(10);
    EXPECT_EQ(events->Count("Start:"), 2);
    EXPECT_EQ(events->Count("End:"), 2);
}

TEST_F(AnimatorTest, EventsWithoutReceiverAreLogged) {
    auto clip = Clip("pose", 1);
    clip->AddEvent(0.5f, "Nobody");
    animator->AddState("Pose", clip);
    LogCapture log;
    // One frame passes right over the event at 0.5.
    Step(1);
    EXPECT_TRUE(log.Contains("'Nobody'"));
}
