/*
 * Assembles a fixed scene through the engine's object and component calls, with two small
 * components that keep it moving once it runs. BuildDemoScene sets up the camera first, then hangs
 * ground, water and containers under one board object, and finally calls BuildParticles for the
 * effects, which stand outside the board. MakeMaterial and AddMesh do the repeated work, and
 * meshes and materials are shared pointers reused by many objects. FinishBounce derives its pose
 * from the engine clock on each update, while BurstLoop reacts to the state of the particle system
 * beside it.
 */
#include "tools/renderdemo/DemoScene.h"

#include <array>
#include <cmath>
#include <memory>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace renderdemo {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::ShadingKind;
using engine::Vector3;

// Ball centres in a tube are 1.0 apart, so this radius leaves a gap of 0.16 between neighbours. It
// also has to stay below both radii given to the tube mesh.
constexpr float kBallRadius = 0.42f;
// The glass is placed at half this height and the rim at the full height, so both follow a change
// here. The fullest tube has four balls and its top ball reaches 0.1 + 0.42 + 3.0 + 0.42 = 3.94,
// which still fits.
constexpr float kGlassHeight = 4.7f;

// Option value N selects entry N - 1. BuildDemoScene takes its wrap-around from the size of this
// array.
constexpr std::array<Color, 8> kWaterTints = {{{0.30f, 0.60f, 0.90f, 0.6f},
                                               {0.20f, 0.75f, 0.75f, 0.6f},
                                               {0.15f, 0.45f, 0.40f, 0.6f},
                                               {0.55f, 0.85f, 0.60f, 0.6f},
                                               {0.60f, 0.50f, 0.85f, 0.6f},
                                               {0.90f, 0.55f, 0.65f, 0.6f},
                                               {0.90f, 0.70f, 0.35f, 0.6f},
                                               {0.10f, 0.20f, 0.55f, 0.6f}}};

// The material array in BuildDemoScene is sized from this one, and the fill loop wraps around at
// its length. The lifted ball uses index 4 directly, so at least five entries are needed.
constexpr std::array<Color, 6> kBallColors = {{{0.87f, 0.08f, 0.00f, 1},
                                               {0.08f, 0.30f, 1.00f, 1},
                                               {1.00f, 0.91f, 0.00f, 1},
                                               {0.20f, 0.40f, 0.25f, 1},
                                               {1.00f, 0.52f, 0.00f, 1},
                                               {0.59f, 0.15f, 0.70f, 1}}};

std::shared_ptr<Material> MakeMaterial(const char* pName, ShadingKind pShading, Color pColor) {
    auto m = std::make_shared<Material>(pName, pShading);
    m->SetColor(pColor);
    return m;
}

// The position is local to pParent. Both pointers are taken by value and moved into the
// components, so a caller that passes a named pointer keeps its own share and can hand the same
// mesh or material to the next object.
GameObject* AddMesh(const char* pName, engine::Transform* pParent, std::shared_ptr<Mesh> pMesh,
                    std::shared_ptr<Material> pMaterial, Vector3 pPosition) {
    GameObject* go = GameObject::Create(pName, pParent);
    go->transform()->SetLocalPosition(pPosition);
    go->AddComponent<engine::MeshFilter>(std::move(pMesh));
    go->AddComponent<engine::MeshRenderer>(std::move(pMaterial));
    return go;
}

// Replays a container's finish bounce every few seconds: squash, spring up, settle.
class FinishBounce : public engine::Component {
public:
    void Update() override {
        // The phase comes from the clock modulo 2.5 seconds, not from a counter, so it needs no
        // state. From 0.9 to 2.5 seconds no branch applies, and the defaults give the rest pose.
        float t = std::fmod(float(engine::Time::time()), 2.5f);
        float y = 0, sx = 1, sy = 1;
        if (t < 0.12f) {
            float u = t / 0.12f;
            sy = 1 - 0.12f * u;
            sx = 1 + 0.08f * u;
        } else if (t < 0.6f) {
            // u runs from 0 to 1 and sin(u * pi) rises from 0 to 1 and back. Height thus peaks at
            // 1.4 halfway, at t = 0.36, where sy is 1.08 and sx is 0.98. The constants 0.88 and
            // 1.08 are the end values of the squash, so the leap starts without a jump.
            float u = (t - 0.12f) / 0.48f;
            y = 1.4f * std::sin(u * 3.14159f);
            sy = 0.88f + 0.2f * std::sin(u * 3.14159f);
            sx = 1.08f - 0.1f * std::sin(u * 3.14159f);
        } else if (t < 0.9f) {
            float u = (t - 0.6f) / 0.3f;
            sy = 1 - 0.08f * std::sin(u * 3.14159f);
            sx = 1 + 0.05f * std::sin(u * 3.14159f);
        }
        // The offset is added to the stored rest position, not to the current one, so it cannot
        // build up over frames. x and z share one factor to keep the tube round.
        transform()->SetLocalPosition(m_Rest + Vector3(0, y, 0));
        transform()->SetLocalScale({sx, sy, sx});
    }
    // Has to run before the first Update, or the bounce would be played around the local origin.
    // The container must also have its final position by then.
    void Start() override { m_Rest = transform()->localPosition(); }

private:
    Vector3 m_Rest{0.0f};
};

// Plays the burst again whenever it has died out, so every frame has something to look at.
class BurstLoop : public engine::Component {
public:
    void Update() override {
        auto* p = gameObject()->GetComponent<engine::ParticleSystem>();
        // Depends on the system being non-looping: only then does it die out and get restarted
        // here.
        if (p && !p->IsAlive()) p->Play();
    }
};

void BuildParticles() {
    GameObject* go = GameObject::Create("FinishParticle");
    go->transform()->SetPosition({0.0f, 7.0f, 2.0f});
    // A positive pitch tilts the cameras below down towards the board, so -90 turns this object's
    // forward axis straight up.
    go->transform()->SetEulerAngles({-90.0f, 0.0f, 0.0f});
    auto* burst = go->AddComponent<engine::ParticleSystem>();
    burst->main() = {.duration = 1.5f,
                     .loop = false,
                     .startLifetime = 1.4f,
                     .startSpeed = 14.0f,
                     .startSize = 0.45f,
                     .startColor = {1.0f, 0.84f, 0.3f, 1.0f},
                     .gravityModifier = 1.2f,
                     .maxParticles = 200,
                     .simulationSpace = engine::ParticleSystem::SimulationSpace::World,
                     .playOnAwake = true};
    // With no steady rate, all 80 particles come from the single burst at time 0, well under the
    // maximum of 200.
    burst->emission() = {.enabled = true, .rateOverTime = 0.0f, .bursts = {{0.0f, 80}}};
    burst->shape() = {.enabled = true, .shapeType = engine::ParticleSystem::ShapeType::Cone, .radius = 0.5f, .angle = 35.0f};
    burst->colorOverLifetime() = {.enabled = true, .keys = {{0.0f, Color::White()}, {1.0f, {1, 1, 1, 0}}}};
    go->AddComponent<BurstLoop>();

    GameObject* sparks = GameObject::Create("Sparks", go->transform());
    auto* glitter = sparks->AddComponent<engine::ParticleSystem>();
    glitter->main() = {.duration = 1.5f,
                       .loop = false,
                       .startLifetime = 1.0f,
                       .startSpeed = 6.0f,
                       .startSize = 0.2f,
                       .startColor = Color::White(),
                       .gravityModifier = 0.3f,
                       .maxParticles = 150,
                       .simulationSpace = engine::ParticleSystem::SimulationSpace::World,
                       .playOnAwake = true};
    // Over its 1.5 seconds the rate adds about 90 particles to the burst of 40. That makes 130, so
    // the limit of 150 is not reached; raise it along with the rate.
    glitter->emission() = {.enabled = true, .rateOverTime = 60.0f, .bursts = {{0.0f, 40}}};
    glitter->shape() = {.enabled = true, .shapeType = engine::ParticleSystem::ShapeType::Sphere, .radius = 2.0f, .angle = 0.0f};
    glitter->sizeOverLifetime() = {.enabled = true, .keys = {{0.0f, 1.0f}, {1.0f, 0.0f}}};
}

}  // namespace

void BuildDemoScene(const DemoOptions& pOptions) {
    GameObject* cam = GameObject::Create("Main Camera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.55f, 0.78f, 0.93f, 1.0f});
    if (pOptions.closeUp) {
        cam->transform()->SetPosition({0.0f, 14.0f, -16.0f});
        cam->transform()->SetEulerAngles({32.0f, 0.0f, 0.0f});
        camera->SetFieldOfView(30.0f);
    } else {
        cam->transform()->SetPosition({0.0f, 60.03f, -29.28f});
        cam->transform()->SetEulerAngles({60.0f, 0.0f, 0.0f});
        camera->SetFieldOfView(20.0f);
    }
    camera->SetNearClipPlane(1.0f);
    camera->SetFarClipPlane(500.0f);

    GameObject* board = GameObject::Create("Board");
    GameObject* ground = AddMesh("Ground", board->transform(),
                                 std::make_shared<Mesh>(Mesh::Box({14.0f, 1.1320792f, 12.0f})),
                                 MakeMaterial("Ground", ShadingKind::Ground, {0.93f, 0.86f, 0.74f, 1.0f}),
                                 {0.0f, -0.5660396f, 0.0f});
    // Options count from 1, so 1 gives index 0 and 9 wraps to 0 as well. The remainder keeps the
    // sign in C++, so an option of 0 gives -1, which the next line lifts to 0.
    int water = (pOptions.water - 1) % int(kWaterTints.size());
    if (water < 0) water = 0;
    // Being a child of the ground, the water lies at 0.3 - 0.566 = -0.266 relative to the board,
    // below the level on which the containers stand.
    AddMesh("Water", ground->transform(), std::make_shared<Mesh>(Mesh::Plane({80.0f, 80.0f}, 8)),
            MakeMaterial("Water", ShadingKind::Water, kWaterTints[size_t(water)]), {0.0f, 0.3f, 0.0f});

    // One mesh of each shape and one glass and trim material serve all containers, so changing any
    // of them later alters every tube at once.
    auto tube = std::make_shared<Mesh>(Mesh::Tube(0.62f, 0.56f, kGlassHeight, 32));
    auto rim = std::make_shared<Mesh>(Mesh::Torus(0.62f, 0.06f, 32, 10));
    auto ball = std::make_shared<Mesh>(Mesh::Sphere(kBallRadius, 24, 16));
    auto glass = MakeMaterial("Glass", ShadingKind::Glass, {0.85f, 0.95f, 1.0f, 0.35f});
    auto trim = MakeMaterial("Trim", ShadingKind::Lit, {0.78f, 0.8f, 0.84f, 1});
    trim->SetFloat("_Metallic", 0.7f);
    std::array<std::shared_ptr<Material>, kBallColors.size()> balls;
    for (size_t i = 0; i < balls.size(); ++i) balls[i] = MakeMaterial("Ball", ShadingKind::Lit, kBallColors[i]);

    const int rows = 2, perRow = 5;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < perRow; ++c) {
            int index = r * perRow + c;
            // Columns are centred on x = 0 and run from -4.8 to 4.8 in steps of 2.4.
            Vector3 at{(float(c) - 2.0f) * 2.4f, 0.0f, r == 0 ? 2.4f : -2.6f};
            GameObject* container = GameObject::Create("Container", board->transform());
            container->transform()->SetLocalPosition(at);
            AddMesh("Glass", container->transform(), tube, glass, {0, kGlassHeight / 2, 0});
            AddMesh("Rim", container->transform(), rim, trim, {0, kGlassHeight, 0});
            // Gives 0 to 4 balls in each row, so empty and filled tubes both appear. Index 7, the
            // bouncing one, gets 7 % 5 = 2 balls, with colours 7 % 6 = 1 and 9 % 6 = 3.
            int count = index % 5;
            for (int b = 0; b < count; ++b)
                AddMesh("Ball", container->transform(), ball, balls[size_t((index + b * 2) % int(balls.size()))],
                        {0, 0.1f + kBallRadius + float(b) * 1.0f, 0});
            if (index == 7) container->AddComponent<FinishBounce>();
        }
    }
    // A ball lifted above its tube, as when the player picks one up.
    AddMesh("LiftedBall", board->transform(), ball, balls[4], {-2.4f, kGlassHeight + 1.3f, 2.4f});
    BuildParticles();
}

}  // namespace renderdemo
