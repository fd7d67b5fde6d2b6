/*
 * Drives particle effects through World::Frame with fixed time steps and checks counts, states and
 * particle values at known moments. MakeBurst supplies an effect with a single simple emission
 * pattern, a test changes the settings it cares about, calls Play and advances time with Step. The
 * steps are 0.25 s, which floats hold exactly, so ten frames add up to 2.5 s without rounding and
 * bursts on a frame boundary fall where expected. The world is shared, so tests that run several
 * cases reset it before each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
class ParticleTest : public EngineFixture {
protected:
    // A one-second, non-looping effect that only emits in bursts.
    ParticleSystem* MakeBurst(const char* pName, Transform* pParent = nullptr,
                              std::vector<ParticleSystem::Burst> pBursts = {{0, 5}}) {
        auto* ps = GameObject::Create(pName, pParent)->AddComponent<ParticleSystem>();
        // Setting this after AddComponent is early enough, because the decision to start by itself
        // is taken at the first step.
        ps->main().playOnAwake = false;
        ps->main().loop = false;
        ps->main().duration = 1;
        // Longer than any run in these tests, so particles disappear only where a test shortens
        // the lifetime.
        ps->main().startLifetime = 10;
        ps->emission().rateOverTime = 0;
        ps->emission().bursts = std::move(pBursts);
        return ps;
    }
    void Step(float pSeconds, int pFrames = 1) {
        for (int i = 0; i < pFrames; ++i) World::Get().Frame(pSeconds);
    }
};
}  // namespace

TEST_F(ParticleTest, BurstsEmitTheirCountsEveryCycle) {
    struct Case {
        std::vector<ParticleSystem::Burst> bursts;
        bool loop;
        int maxParticles;
        int expected;  // after 2.5 s of 0.25 s frames
    };
    // The second case adds up 3 + 4 + 2 = 9. The third is cut from 10 to its limit of 6. The
    // looping one has bursts at 0, 0.5, 1, 1.5, 2 and 2.5 s: 2 + 1 + 2 + 1 + 2 + 1 = 9.
    const Case cases[] = {
        {{{0, 5}}, false, 1000, 5},
        {{{0, 3}, {0.5f, 4}, {1, 2}}, false, 1000, 9},  // a burst at the very end of the cycle counts
        {{{0, 10}}, false, 6, 6},
        {{{0, 2}, {0.5f, 1}}, true, 1000, 9},  // cycles start at 0, 1 and 2; the last ends at 2.5
    };
    for (const Case& c : cases) {
        World::Get().Reset();
        auto* ps = MakeBurst("fx", nullptr, c.bursts);
        ps->main().loop = c.loop;
        ps->main().maxParticles = c.maxParticles;
        ps->Play();
        Step(0.25f, 10);
        EXPECT_EQ(ps->particleCount(), c.expected) << "case " << (&c - cases);
    }
}

TEST_F(ParticleTest, ParticlesExpireAndTheEffectStopsAfterItsDuration) {
    auto* ps = MakeBurst("fx");
    // The lifetime outlasts the duration of 1 s, which opens a span where emission has ended but
    // particles remain. Five frames reach 1.25 s, in the middle of it.
    ps->main().startLifetime = 1.5f;
    ps->Play();
    Step(0.25f, 5);  // past the duration, the particles still live
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    Step(0.25f);  // 1.5 s: the lifetime is over
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, PlayWithChildrenPlaysTheChildEffects) {
    for (bool withChildren : {true, false}) {
        World::Get().Reset();
        auto* parent = MakeBurst("FinishParticle");
        auto* child = MakeBurst("Sparks", parent->transform());
        auto* grandchild = MakeBurst("Dust", child->transform());
        parent->Play(withChildren);
        Step(0.25f);
        EXPECT_TRUE(parent->isPlaying());
        EXPECT_EQ(child->isPlaying(), withChildren);
        EXPECT_EQ(grandchild->particleCount(), withChildren ? 5 : 0);
        // Clearing is needed here: the particles live for 10 s, and merely ending the emission
        // would leave the effect alive.
        parent->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
        EXPECT_FALSE(parent->IsAlive(true));
    }
}

TEST_F(ParticleTest, PlayOnAwakeIsDecidedAtTheFirstStep) {
    // This one keeps the default settings, so the test also pins down that an untouched system
    // plays and emits.
    auto* automatic = GameObject::Create("a")->AddComponent<ParticleSystem>();
    auto* configured = MakeBurst("b");  // turned off right after creation
    Step(0.25f);
    EXPECT_TRUE(automatic->isPlaying());
    EXPECT_GT(automatic->particleCount(), 0);
    EXPECT_FALSE(configured->isPlaying());
}

TEST_F(ParticleTest, GravityPullsParticlesDown) {
    auto* ps = MakeBurst("fx");
    // Without start speed and with a shape of radius 0, the particles begin at rest in one point
    // and gravity alone moves them.
    ps->main().startSpeed = 0;
    ps->main().gravityModifier = 1;
    ps->shape().radius = 0;
    ps->transform()->SetLocalEulerAngles(Vector3(-90, 0, 0));  // local space is tilted; gravity stays world-down
    ps->Play();
    Step(0.25f, 4);
    ASSERT_EQ(ps->particleCount(), 5);
    for (const auto& p : ps->particles()) {
        // Particle velocity is stored in local space, so it is rotated into the world before its
        // direction is checked. Four frames make 1 s, hence 9.81 downwards.
        Vector3 worldVelocity = ps->transform()->rotation() * p.velocity;
        EXPECT_NEAR(worldVelocity.y, -9.81f, 1e-3);
        EXPECT_NEAR(worldVelocity.x, 0, 1e-4);
        // The exact fall after 1 s is 9.81 / 2, about 4.9; the looser limit of -4 leaves room for
        // the error of stepwise integration.
        EXPECT_LT(ps->transform()->TransformPoint(p.position).y, -4);
    }
}

TEST_F(ParticleTest, ColourAndSizeFollowTheParticleLife) {
    auto* ps = MakeBurst("fx");
    ps->main().startLifetime = 1;
    ps->main().startSize = 2;
    ps->main().startColor = {1, 0, 0, 1};
    ps->colorOverLifetime().enabled = true;
    ps->colorOverLifetime().keys = {{0, Color::White()}, {1, {1, 1, 1, 0}}};
    ps->sizeOverLifetime().enabled = true;
    ps->sizeOverLifetime().keys = {{0, 1}, {1, 0}};
    ps->Play();
    // Half of the 1 s lifetime: the alpha key curve is at 0.5 and the size curve at 0.5, which
    // turns the start size of 2 into 1. The white keys multiply the red start colour without
    // changing it.
    Step(0.25f, 2);
    ASSERT_EQ(ps->particleCount(), 5);
    const auto& p = ps->particles().front();
    EXPECT_FLOAT_EQ(p.color.r, 1);
    EXPECT_FLOAT_EQ(p.color.g, 0);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);
    EXPECT_FLOAT_EQ(p.size, 1);
}

TEST_F(ParticleTest, RunsRepeatForTheSameSeed) {
    // Each run starts from an empty world and returns the x positions after one frame, so the seed
    // is the only thing that differs between runs.
    auto run = [this](std::uint32_t pSeed) {
        World::Get().Reset();
        auto* ps = MakeBurst("fx");
        // A sphere shape spreads the starting points, which makes the random numbers visible in
        // the positions.
        ps->shape().shapeType = ParticleSystem::ShapeType::Sphere;
        ps->SetRandomSeed(pSeed);
        ps->Play();
        Step(0.25f);
        std::vector<float> xs;
        for (const auto& p : ps->particles()) xs.push_back(p.position.x);
        return xs;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}
