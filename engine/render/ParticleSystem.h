#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {

// A particle effect simulated on the CPU once per frame in the animate phase (game time).
// It emits particles from a shape, continuously and in timed bursts, moves them under
// gravity and fades and sizes them over their life; drawing reads particles(). Runs are
// deterministic: every Play starts the random sequence again from the seed.
class ParticleSystem : public Component {
public:
    enum class ShapeType { Sphere, Cone };
    enum class SimulationSpace { Local, World };
    enum class StopBehavior { StopEmitting, StopEmittingAndClear };

    struct MainModule {
        float duration = 5;  // seconds of one emission cycle
        bool loop = true;
        float startLifetime = 5;
        float startSpeed = 5;
        float startSize = 1;
        Color startColor = Color::White();
        float gravityModifier = 0;  // times standard gravity, pulling down the world's y axis
        int maxParticles = 1000;
        SimulationSpace simulationSpace = SimulationSpace::Local;
        // Play by itself at the first frame step after being enabled, unless played or
        // stopped before then.
        bool playOnAwake = true;
    };
    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 0;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;  // particles per second
        std::vector<Burst> bursts;
    };
    // Sphere: from inside the ball, moving outwards. Cone: from a disc across local z,
    // moving along +z and spreading up to `angle` degrees at the rim.
    struct ShapeModule {
        bool enabled = true;
        ShapeType shapeType = ShapeType::Cone;
        float radius = 1;
        float angle = 25;
    };
    struct ColorKey {
        float time = 0;  // 0..1 of the particle's life
        Color color;
    };
    // Multiplies the start colour by a gradient over the particle's life.
    struct ColorOverLifetimeModule {
        bool enabled = false;
        std::vector<ColorKey> keys;
        Color Evaluate(float pLife) const;
    };
    struct SizeKey {
        float time = 0;  // 0..1 of the particle's life
        float value = 1;
    };
    // Multiplies the start size by a curve over the particle's life.
    struct SizeOverLifetimeModule {
        bool enabled = false;
        std::vector<SizeKey> keys;
        float Evaluate(float pLife) const;
    };
    struct Particle {
        Vector3 position{0, 0, 0};  // in the system's local space, or world space (see simulationSpace)
        Vector3 velocity{0, 0, 0};
        float age = 0;
        float lifetime = 1;
        Color startColor;
        Color color;
        float startSize = 1;
        float size = 1;
    };

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    MainModule& main() { return m_Main; }
    EmissionModule& emission() { return m_Emission; }
    ShapeModule& shape() { return m_Shape; }
    ColorOverLifetimeModule& colorOverLifetime() { return m_ColorOverLifetime; }
    SizeOverLifetimeModule& sizeOverLifetime() { return m_SizeOverLifetime; }
    const MainModule& main() const { return m_Main; }

    // Starts a new cycle from time 0 (no effect on a system already playing); with
    // pWithChildren also every particle system below this object.
    void Play(bool pWithChildren = true);
    // Ends emission; live particles finish their lives unless cleared.
    void Stop(bool pWithChildren = true, StopBehavior pBehavior = StopBehavior::StopEmitting);
    // Removes every live particle.
    void Clear(bool pWithChildren = true);
    // Playing: emitting, or a finished non-looping cycle whose particles are still alive.
    bool isPlaying() const { return m_Playing; }
    bool isEmitting() const { return m_Playing && m_Emitting; }
    bool isStopped() const { return !m_Playing && m_Particles.empty(); }
    // Playing or with live particles, with pWithChildren also counting the child systems.
    bool IsAlive(bool pWithChildren = true) const;
    // Seconds into the current cycle.
    float time() const;
    int particleCount() const { return int(m_Particles.size()); }
    const std::vector<Particle>& particles() const { return m_Particles; }

    std::uint32_t randomSeed() const { return m_Seed; }
    void SetRandomSeed(std::uint32_t pSeed) { m_Seed = pSeed; }

    // Advances the simulation by pDeltaSeconds (first settling play-on-awake); the frame
    // step calls it.
    void Simulate(float pDeltaSeconds);

private:
    std::vector<ParticleSystem*> Family(bool pWithChildren) const;
    void Restart();
    void Emit(int pCount, double pEmitTime, double pStepEnd);
    void EmitRange(double pFrom, double pTo, bool pIncludeFrom);
    void Age(Particle& pParticle, float pSeconds, Vector3 pGravity) const;
    Vector3 Gravity() const;
    float Random();

    MainModule m_Main;
    EmissionModule m_Emission;
    ShapeModule m_Shape;
    ColorOverLifetimeModule m_ColorOverLifetime;
    SizeOverLifetimeModule m_SizeOverLifetime;
    std::vector<Particle> m_Particles;
    bool m_Playing = false;
    bool m_Emitting = false;
    bool m_Fresh = false;          // the next step also emits bursts at the cycle start itself
    bool m_AwakePending = false;   // play-on-awake still to be decided at the next step
    double m_Elapsed = 0;          // seconds since Play, not wrapped
    double m_RateCarry = 0;        // fraction of a particle owed by continuous emission
    std::uint32_t m_Seed = 1;
    std::uint64_t m_Rng = 0;
};

}  // namespace engine
