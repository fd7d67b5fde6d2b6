/*
 * Steps particle systems on the CPU and keeps the list of enabled ones that a single world hook
 * walks in the animate phase. Enabling a system adds it to that list; each step then settles a
 * pending play-on-awake, ages the live particles, drops the expired ones and emits those due in
 * the elapsed interval. Emission works on the half-open interval from the old to the new elapsed
 * time, so steps join without gaps or repeats. Play, Stop, Clear and IsAlive act on the whole
 * family of systems below the object unless told otherwise.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {
namespace {
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979f;
// Cycles shorter than this are treated as this long, so a looping cycle always ends.
constexpr double kMinDuration = 0.001;
// A looping system emits the bursts of at most this many cycles in one step.
constexpr long long kMaxCycles = 64;

struct ParticleSystems {
    std::vector<Weak<ParticleSystem>> running;  // enabled systems, in the order they were enabled
    std::weak_ptr<int> hookToken;               // expires when the world drops its hooks
};

ParticleSystems& Systems() {
    static ParticleSystems systems;
    return systems;
}

// Walks a copy of the list, so enabling or disabling a system meanwhile can't disturb the loop.
void StepAll() {
    auto list = Systems().running;
    for (auto& w : list)
        if (ParticleSystem* p = w.Get())
            if (p->isActiveAndEnabled()) p->Simulate(Time::deltaTime());
}

// The hook's lambda holds the one lasting reference to the token. When the world drops its hooks
// the token expires, and the next Awake or OnEnable registers again; until then repeated calls add
// nothing.
void EnsureHook() {
    auto& s = Systems();
    if (!s.hookToken.expired()) return;
    auto token = std::make_shared<int>(0);
    s.hookToken = token;
    World::Get().AddPhaseHook(FramePhase::Animate, [token] { StepAll(); });
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color Lerp(Color a, Color b, float u) {
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}

// Finds the keys around pLife in a list sorted by time and the blend between them.
template <class Key>
bool Bracket(const std::vector<Key>& pKeys, float pLife, const Key*& pA, const Key*& pB, float& pU) {
    // Outside the keys' range both ends are the same key, so the value holds at the first or last
    // key. Between keys at 0.2 and 0.6, a life of 0.3 gives a blend of (0.3 - 0.2) / 0.4 = 0.25.
    if (pKeys.empty()) return false;
    pA = pB = &pKeys.front();
    pU = 0;
    if (pLife <= pKeys.front().time) return true;
    if (pLife >= pKeys.back().time) {
        pA = pB = &pKeys.back();
        return true;
    }
    for (size_t i = 1; i < pKeys.size(); ++i) {
        if (pLife <= pKeys[i].time) {
            pA = &pKeys[i - 1];
            pB = &pKeys[i];
            float span = pB->time - pA->time;
            // Two keys at the same time would divide by zero; the later one wins.
            pU = span > 0 ? (pLife - pA->time) / span : 1.0f;
            return true;
        }
    }
    // Reached when pLife is NaN, which fails every comparison; the first key is then used.
    return true;
}
}  // namespace

Color ParticleSystem::ColorOverLifetimeModule::Evaluate(float pLife) const {
    const ColorKey *a, *b;
    float u;
    // White leaves the start colour unchanged when there are no keys, as 1 does for the size.
    if (!Bracket(keys, pLife, a, b, u)) return Color::White();
    return Lerp(a->color, b->color, u);
}

float ParticleSystem::SizeOverLifetimeModule::Evaluate(float pLife) const {
    const SizeKey *a, *b;
    float u;
    if (!Bracket(keys, pLife, a, b, u)) return 1.0f;
    return a->value + (b->value - a->value) * u;
}

void ParticleSystem::Awake() { EnsureHook(); }

void ParticleSystem::OnEnable() {
    EnsureHook();
    Systems().running.emplace_back(this);
    // Left for the next step to decide, so code that runs after enabling can still change
    // playOnAwake or call Play or Stop first.
    m_AwakePending = true;
}

void ParticleSystem::OnDisable() {
    // Also sweeps out entries whose system no longer exists.
    std::erase_if(Systems().running, [this](const Weak<ParticleSystem>& w) {
        ParticleSystem* p = w.Get();
        return !p || p == this;
    });
}

std::vector<ParticleSystem*> ParticleSystem::Family(bool pWithChildren) const {
    if (!pWithChildren || !gameObject()) return {const_cast<ParticleSystem*>(this)};
    auto all = gameObject()->GetComponentsInChildren<ParticleSystem>();
    // The search may leave this system out; it must still be part of its own family.
    if (std::find(all.begin(), all.end(), this) == all.end())
        all.insert(all.begin(), const_cast<ParticleSystem*>(this));
    return all;
}

// Clears the pending play-on-awake even when already playing, so an explicit Play settles it.
// Particles left from an earlier run stay alive and finish their lives.
void ParticleSystem::Restart() {
    m_AwakePending = false;
    if (m_Playing) return;
    if (!(m_Main.duration > 0))
        Log::Warning("ParticleSystem on " + name() + ": duration must be more than 0, got " +
                     std::to_string(m_Main.duration));
    m_Playing = true;
    m_Emitting = true;
    m_Fresh = true;
    m_Elapsed = 0;
    m_RateCarry = 0;
    // The added 1 keeps seed 0 from starting at a zero state.
    m_Rng = 0x9E3779B97F4A7C15ull * (std::uint64_t(m_Seed) + 1);
}

void ParticleSystem::Play(bool pWithChildren) {
    for (ParticleSystem* p : Family(pWithChildren)) p->Restart();
}

void ParticleSystem::Stop(bool pWithChildren, StopBehavior pBehavior) {
    for (ParticleSystem* p : Family(pWithChildren)) {
        p->m_AwakePending = false;
        // Simulate goes on ageing the remaining particles after this, since it returns early only
        // when there are none left as well.
        p->m_Playing = false;
        p->m_Emitting = false;
        if (pBehavior == StopBehavior::StopEmittingAndClear) p->m_Particles.clear();
    }
}

void ParticleSystem::Clear(bool pWithChildren) {
    for (ParticleSystem* p : Family(pWithChildren)) p->m_Particles.clear();
}

bool ParticleSystem::IsAlive(bool pWithChildren) const {
    for (ParticleSystem* p : Family(pWithChildren))
        if (p->m_Playing || !p->m_Particles.empty()) return true;
    return false;
}

float ParticleSystem::time() const {
    double duration = std::max(double(m_Main.duration), kMinDuration);
    // With a duration of 5 and 12 seconds elapsed, a looping system reports 2; a non-looping one
    // stays at 5 at most.
    return float(m_Main.loop ? std::fmod(m_Elapsed, duration) : std::min(m_Elapsed, duration));
}

float ParticleSystem::Random() {
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (m_Rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result lies in 0..1 with 1 excluded.
    return float(z >> 40) * (1.0f / 16777216.0f);
}

Vector3 ParticleSystem::Gravity() const {
    Vector3 g(0, -kGravity * m_Main.gravityModifier, 0);
    // Local particles are simulated in the object's axes, so world down is turned by the inverse
    // rotation to keep pulling down when the object is tilted.
    if (m_Main.simulationSpace == SimulationSpace::Local && transform())
        g = glm::inverse(transform()->rotation()) * g;
    return g;
}

void ParticleSystem::Age(Particle& pParticle, float pSeconds, Vector3 pGravity) const {
    // Velocity is updated before position, so the new speed already counts in this step.
    pParticle.velocity += pGravity * pSeconds;
    pParticle.position += pParticle.velocity * pSeconds;
    pParticle.age += pSeconds;
    // A lifetime of 0 or less counts as the end of life, which avoids the division.
    float life = pParticle.lifetime > 0 ? std::clamp(pParticle.age / pParticle.lifetime, 0.0f, 1.0f) : 1.0f;
    pParticle.color = m_ColorOverLifetime.enabled ? Multiply(pParticle.startColor, m_ColorOverLifetime.Evaluate(life))
                                                  : pParticle.startColor;
    pParticle.size = m_SizeOverLifetime.enabled ? pParticle.startSize * m_SizeOverLifetime.Evaluate(life)
                                                : pParticle.startSize;
}

// Creates up to pCount particles born at pEmitTime and ages each to pStepEnd, so those born
// earlier in a step have already moved further. Stops at maxParticles.
void ParticleSystem::Emit(int pCount, double pEmitTime, double pStepEnd) {
    Vector3 gravity = Gravity();
    float ageNow = float(std::max(0.0, pStepEnd - pEmitTime));
    for (int i = 0; i < pCount; ++i) {
        if (int(m_Particles.size()) >= m_Main.maxParticles) return;
        // Three numbers are drawn whatever the shape, so each particle uses up the same share of
        // the sequence.
        float u = Random(), v = Random(), w = Random();
        Vector3 position(0, 0, 0), direction(0, 0, 1);
        float radius = std::max(0.0f, m_Shape.radius);
        if (m_Shape.enabled && m_Shape.shapeType == ShapeType::Sphere) {
            // A uniform z with a uniform turn spreads directions evenly over the sphere; the cube
            // root of w fills the ball evenly instead of crowding the centre.
            float z = 2 * u - 1, phi = 2 * kPi * v, ring = std::sqrt(std::max(0.0f, 1 - z * z));
            direction = Vector3(ring * std::cos(phi), ring * std::sin(phi), z);
            position = direction * radius * std::cbrt(w);
        } else if (m_Shape.enabled) {
            // The square root spreads points evenly over the disc. With angle 25 and v = 0.25,
            // reach is 0.5: the particle starts halfway to the rim and tilts 12.5 degrees. At
            // radius 0 all start at one point, so w sets the tilt instead.
            float phi = 2 * kPi * u, reach = std::sqrt(v);
            float tilt = std::clamp(m_Shape.angle, 0.0f, 90.0f) * kPi / 180 * (radius > 0 ? reach : std::sqrt(w));
            position = Vector3(std::cos(phi), std::sin(phi), 0) * radius * reach;
            direction = Vector3(std::cos(phi) * std::sin(tilt), std::sin(phi) * std::sin(tilt), std::cos(tilt));
        }
        if (m_Main.simulationSpace == SimulationSpace::World && transform()) {
            position = transform()->TransformPoint(position);
            direction = transform()->rotation() * direction;
        }
        Particle p;
        p.position = position;
        p.velocity = direction * m_Main.startSpeed;
        p.lifetime = m_Main.startLifetime;
        p.startColor = p.color = m_Main.startColor;
        p.startSize = p.size = m_Main.startSize;
        Age(p, ageNow, gravity);
        // A particle whose whole life fits inside the rest of the step is never stored.
        if (p.age < p.lifetime) m_Particles.push_back(p);
    }
}

void ParticleSystem::EmitRange(double pFrom, double pTo, bool pIncludeFrom) {
    if (!m_Emission.enabled) return;
    double duration = std::max(double(m_Main.duration), kMinDuration);
    double end = m_Main.loop ? pTo : std::min(pTo, duration);
    if (end < pFrom) return;
    // The start is excluded because the previous step already covered it; the first step of a run
    // includes it, so a burst at time 0 fires.
    auto due = [&](double t) { return (t > pFrom || (pIncludeFrom && t == pFrom)) && t <= end; };

    long long firstCycle = 0, lastCycle = 0;
    if (m_Main.loop) {
        firstCycle = (long long)std::floor(pFrom / duration);
        lastCycle = (long long)std::floor(pTo / duration);
        firstCycle = std::max(firstCycle, lastCycle - kMaxCycles);
    }
    for (long long cycle = firstCycle; cycle <= lastCycle; ++cycle)
        for (const Burst& b : m_Emission.bursts) {
            // With a duration of 5, a burst at 1 and a step from 10.9 to 11.1, cycle 2 gives t =
            // 11, which is due.
            double t = double(cycle) * duration + std::clamp(double(b.time), 0.0, duration);
            if (due(t)) Emit(std::max(0, b.count), t, pTo);
        }

    double span = end - pFrom;
    if (m_Emission.rateOverTime > 0 && span > 0) {
        // The fraction is carried over so that short steps still reach the full rate. At 10 per
        // second a 0.25 s step owes 2.5: two particles are born, at 0.125 and 0.25 s into the
        // step, and 0.5 waits for the next.
        m_RateCarry += m_Emission.rateOverTime * span;
        int count = int(std::floor(m_RateCarry));
        m_RateCarry -= count;
        for (int i = 0; i < count; ++i) Emit(1, pFrom + span * (i + 1) / count, pTo);
    }
}

void ParticleSystem::Simulate(float pDeltaSeconds) {
    if (m_AwakePending) {
        m_AwakePending = false;
        if (m_Main.playOnAwake) Restart();
    }
    if (!m_Playing && m_Particles.empty()) return;
    // A negative or non-finite step becomes 0, which can still fire bursts at the cycle start.
    float dt = std::isfinite(pDeltaSeconds) ? std::max(0.0f, pDeltaSeconds) : 0.0f;

    Vector3 gravity = Gravity();
    // Live particles age before emission because Emit already ages new ones to the end of the
    // step; the other order would age those twice.
    for (Particle& p : m_Particles) Age(p, dt, gravity);
    std::erase_if(m_Particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (m_Playing && m_Emitting) {
        double from = m_Elapsed, to = m_Elapsed + dt;
        bool includeFrom = m_Fresh;
        m_Fresh = false;
        EmitRange(from, to, includeFrom);
        m_Elapsed = to;
        if (!m_Main.loop && to >= std::max(double(m_Main.duration), kMinDuration)) m_Emitting = false;
    }
    // A finished run counts as playing until its last particle is gone.
    if (m_Playing && !m_Emitting && m_Particles.empty()) m_Playing = false;
}

}  // namespace engine
