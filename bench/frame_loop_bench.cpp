// Frame-loop cost with 1,000 objects, each carrying a per-frame component, a running routine
// and a looping tween.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/player/EngineSystems.h"

using namespace engine;

namespace {
class Spinner : public Component {
public:
    void Start() override {
        StartRoutine(Pulse());
        Bounce();
    }
    void Update() override {
        m_Angle += 90.0f * Time::deltaTime();
        transform()->SetLocalEulerAngles({0, m_Angle, 0});
    }
    // Never finishes by itself, so each spinner keeps one waiting routine in the world; at 60
    // frames a second it resumes about every sixth frame.
    Routine Pulse() {
        for (;;) {
            co_await WaitSeconds{0.1f};
            ++pulses;
        }
    }
    // Each finished tween starts the next through OnComplete, so the motion never ends. The flag
    // flips before the tween starts: the first call goes to 1, the second to 0, the third to 1
    // again, each taking 0.5 s or about 30 frames.
    void Bounce() {
        float target = up ? 1.0f : 0.0f;
        up = !up;
        Tweens::MoveLocalY(transform(), target, 0.5f).SetEase(Ease::InOutQuad).OnComplete([this] { Bounce(); });
    }
    int pulses = 0;
    bool up = true;

private:
    float m_Angle = 0;
};

// Resets world and clock first, so that nothing from an earlier benchmark is measured.
void BuildScene(int pCount) {
    World::Get().Reset();
    Time::Reset();
    InstallEngineSystems();
    auto* root = GameObject::Create("root");
    for (int i = 0; i < pCount; ++i) {
        auto* g = GameObject::Create("obj", root->transform());
        // Lays the objects out in rows of 40 by integer division: i = 85 lands at x = 5, z = 2.
        g->transform()->SetLocalPosition({float(i % 40), 0, float(i / 40)});
        g->AddComponent<Spinner>();
    }
    // One frame runs before any timing, which keeps the spinners' first-frame work out of the
    // measured loop.
    World::Get().Frame(1.0f / 60.0f);
}

void BM_FrameLoop(benchmark::State& state) {
    Log::SetEcho(false);
    BuildScene(int(state.range(0)));
    for (auto _ : state) World::Get().Frame(1.0f / 60.0f);
    state.counters["objects"] = double(state.range(0));
    // The counts are read before the Reset below, while the scene still exists.
    state.counters["routines"] = double(World::Get().RoutineCount());
    state.counters["tweens"] = double(Tweens::Count());
    World::Get().Reset();
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Each iteration times two whole frames, one after creating the object and one after destroying
// it, on a scene that holds only the root.
void BM_SpawnAndDestroy(benchmark::State& state) {
    Log::SetEcho(false);
    BuildScene(0);
    for (auto _ : state) {
        auto* g = GameObject::Create("tmp");
        g->AddComponent<Spinner>();
        World::Get().Frame(1.0f / 60.0f);
        Object::Destroy(g);
        World::Get().Frame(1.0f / 60.0f);
    }
    World::Get().Reset();
}
BENCHMARK(BM_SpawnAndDestroy)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
