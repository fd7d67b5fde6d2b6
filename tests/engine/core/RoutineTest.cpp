/*
 * Checks when routines and delayed calls run, and what ends them. Runner offers one routine for
 * each situation and writes the frame number next to each point it passes, so a test can compare
 * the whole trace with a list. A routine runs at once up to its first wait when started, and the
 * frames stepped by the fixture then carry it on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Notes the frame at which each of its routines passes each point.
class Runner : public Component {
public:
    std::vector<std::string> log;
    void Note(const std::string& pWhat) { log.push_back(pWhat + "@" + std::to_string(Time::frameCount())); }

    // Goes through the wait kinds one after another, with a note after each to show the frame on
    // which it resumed.
    Routine Waits() {
        Note("begin");
        co_await WaitFrame{};
        Note("frame");
        co_await WaitSeconds{0.25f};
        Note("seconds");
        co_await WaitEndOfFrame{};
        Note("eof");
        co_await WaitUntil{[this] { return flag; }};
        Note("until");
    }
    Routine Child() {
        Note("child");
        co_await WaitFrame{};
        Note("child-done");
    }
    Routine Parent() {
        Note("parent");
        // Awaiting another routine starts it in the same frame, and the parent goes on in the
        // frame in which the child ends.
        co_await Child();
        Note("parent-done");
    }
    // Has no end of its own, so a ticks value that stops growing shows that it was stopped from
    // outside.
    Routine Forever() {
        for (;;) {
            ++ticks;
            co_await WaitFrame{};
        }
    }
    bool flag = false;
    int ticks = 0;
};

class RoutineTest : public EngineFixture {};
}  // namespace

TEST_F(RoutineTest, WaitsResumeOnTheExpectedFrames) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    Frames(1);  // frame 1
    r->StartRoutine(r->Waits());
    Frames(20);
    // Set after frame 21, so frame 22 is the first on which the condition can be seen as true.
    r->flag = true;
    Frames(2);
    // Started after frame 1: runs at once; the next frame is 2; 0.25 s after t(2)=2/60 is
    // reached at frame 17; the end of that same frame; the condition is seen on frame 22.
    std::vector<std::string> want{"begin@1", "frame@2", "seconds@17", "eof@17", "until@22"};
    EXPECT_EQ(r->log, want);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    r->StartRoutine(r->Parent());
    Frames(2);
    std::vector<std::string> want{"parent@0", "child@0", "child-done@1", "parent-done@1"};
    EXPECT_EQ(r->log, want);
}

TEST_F(RoutineTest, StopsWhenStoppedOrOwnerDestroyedOrDeactivated) {
    struct Case {
        const char* name;
        std::function<void(Runner*, RoutineHandle)> stop;
    };
    const Case cases[] = {
        {"StopRoutine", [](Runner* r, RoutineHandle h) { r->StopRoutine(h); }},
        {"StopAllRoutines", [](Runner* r, RoutineHandle) { r->StopAllRoutines(); }},
        {"Destroy", [](Runner* r, RoutineHandle) { Object::Destroy(r->gameObject()); }},
        {"SetActive(false)", [](Runner* r, RoutineHandle) { r->gameObject()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        // Each row makes its own "r", and RoutineCount covers the whole world, so the row before
        // must leave nothing behind.
        World::Get().Reset();
        auto* r = GameObject::Create("r")->AddComponent<Runner>();
        RoutineHandle h = r->StartRoutine(r->Forever());
        Frames(3);
        int before = r->ticks;
        c.stop(r, h);
        Frames(3);
        // In the Destroy row r is gone by now and its ticks must not be read. The deactivated
        // object still exists but is not found by an active search, hence the check by name.
        if (World::Get().FindActiveByName("r") || std::string(c.name) == "SetActive(false)") {
            EXPECT_EQ(r->ticks, before) << c.name;
        }
        EXPECT_EQ(World::Get().RoutineCount(), 0u) << c.name;
    }
}

TEST_F(RoutineTest, DelayedCallsFireOnceAndCanBeCancelled) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    int fired = 0;
    r->RegisterMethod("Ping", std::function<void()>([&] { ++fired; }));
    r->Invoke("Ping", 0.5f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    // 29 frames of 1/60 s are about 0.483 s, short of the 0.5 s delay; two more make about 0.517
    // s.
    Frames(29);
    EXPECT_EQ(fired, 0);
    Frames(2);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(r->IsInvoking("Ping"));

    r->Invoke("Ping", 0.1f);
    r->CancelInvoke("Ping");
    Frames(20);
    EXPECT_EQ(fired, 1);

    r->Invoke("Ping", 0.1f);
    // Destroys the component alone while a call is pending; the 20 frames below run well past its
    // 0.1 s.
    Object::Destroy(r);
    Frames(20);
    EXPECT_EQ(fired, 1);
}

TEST_F(RoutineTest, RoutinesDoNotStartOnInactiveObjects) {
    LogCapture log;
    auto* go = GameObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    go->SetActive(false);
    EXPECT_FALSE(r->StartRoutine(r->Forever()));
    // Forever() would tick at once if it started, so 0 shows that not even its first step ran.
    EXPECT_EQ(r->ticks, 0);
    EXPECT_TRUE(log.Contains("inactive"));
}
