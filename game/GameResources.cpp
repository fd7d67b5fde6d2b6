#include "game/GameResources.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/BoxCollider.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "game/GameAnimatorEvents.h"
#include "game/GameBallContainerControl.h"
#include "game/GameBallInfoControl.h"

using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::ShadingKind;
using engine::Vector3;

namespace {

// Physics layer of container colliders; presses are ray cast against it.
constexpr int kContainerLayer = 8;
// Ball radius: slots are 1 apart, so neighbouring balls nearly touch.
constexpr float kBall = 0.42f;
// Height of a container's glass; the fourth ball tops out at about 4.4.
constexpr float kGlass = 4.7f;

std::string Numbered(const std::string& pPrefix, int pIndex) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", pIndex);
    return pPrefix + digits;
}

std::shared_ptr<Mesh> Shared(Mesh pMesh) { return std::make_shared<Mesh>(std::move(pMesh)); }

std::shared_ptr<Material> MakeMaterial(const std::string& pName, ShadingKind pShading, Color pColor) {
    auto material = std::make_shared<Material>(pName, pShading);
    material->SetColor(pColor);
    return material;
}

// One drawn piece of a skin model: a mesh placed under the model's root (or on the root
// itself when onRoot), wearing the model's main or accent material.
struct Piece {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    bool accent = false;
    Vector3 position{0, 0, 0};
    Vector3 euler{0, 0, 0};
    bool onRoot = false;
};

struct SkinModel {
    std::vector<Piece> pieces;
    std::shared_ptr<Material> main;
    std::shared_ptr<Material> accent;
};

void Draw(engine::GameObject* pObject, const std::shared_ptr<Mesh>& pMesh, const std::shared_ptr<Material>& pMaterial) {
    pObject->AddComponent<engine::MeshFilter>(pMesh);
    pObject->AddComponent<engine::MeshRenderer>(pMaterial);
}

void RegisterSkinModel(const std::string& pPath, const std::string& pRootName, SkinModel pModel) {
    engine::Resources::RegisterTemplate(pPath, [pRootName, pModel](engine::Transform* pParent) {
        engine::GameObject* root = engine::GameObject::Create(pRootName, pParent);
        for (const Piece& piece : pModel.pieces) {
            const auto& material = piece.accent ? pModel.accent : pModel.main;
            if (piece.onRoot) {
                Draw(root, piece.mesh, material);
                continue;
            }
            engine::GameObject* part = engine::GameObject::Create(piece.name, root->transform());
            part->transform()->SetLocalPosition(piece.position);
            part->transform()->SetLocalEulerAngles(piece.euler);
            Draw(part, piece.mesh, material);
        }
        return root;
    });
}

// A point at pRadius around the y axis, pDegrees from +x.
Vector3 Around(float pRadius, float pDegrees, float pY) {
    float a = pDegrees * 3.14159265f / 180.0f;
    return {pRadius * std::cos(a), pY, pRadius * std::sin(a)};
}

// The container skins: a glass body standing on y 0 with its opening at the top, and
// accent parts (rims, bases, feet, bands) that tell the skins apart.
std::vector<std::vector<Piece>> ContainerShapes() {
    auto tube = Shared(Mesh::Tube(0.62f, 0.56f, kGlass, 32));
    float mid = kGlass / 2;
    auto rim = Shared(Mesh::Torus(0.62f, 0.06f, 32, 10));
    std::vector<std::vector<Piece>> shapes(GameData::MaxContainerSkins);

    shapes[0] = {{"Glass", tube, false, {0, mid, 0}}, {"Rim", rim, true, {0, kGlass, 0}}};

    shapes[1] = {{"Glass", tube, false, {0, mid, 0}},
                 {"Base", Shared(Mesh::Cylinder(0.82f, 0.16f, 32)), true, {0, -0.08f, 0}}};

    auto band = Shared(Mesh::Torus(0.65f, 0.045f, 32, 8));
    shapes[2] = {{"Glass", Shared(Mesh::Capsule(0.64f, 5.0f, 32, 8)), false, {0, 2.3f, 0}},
                 {"BandLow", band, true, {0, 1.5f, 0}},
                 {"BandHigh", band, true, {0, 3.5f, 0}}};

    auto foot = Shared(Mesh::Cone(0.14f, 0.4f, 16));
    shapes[3] = {{"Glass", tube, false, {0, mid, 0}},
                 {"Foot1", foot, true, Around(0.45f, 90, -0.2f), {180, 0, 0}},
                 {"Foot2", foot, true, Around(0.45f, 210, -0.2f), {180, 0, 0}},
                 {"Foot3", foot, true, Around(0.45f, 330, -0.2f), {180, 0, 0}}};

    shapes[4] = {{"Glass", tube, false, {0, mid, 0}},
                 {"RimTop", rim, true, {0, kGlass, 0}},
                 {"RimUnder", rim, true, {0, kGlass - 0.2f, 0}},
                 {"RimFoot", Shared(Mesh::Torus(0.64f, 0.08f, 32, 10)), true, {0, 0.05f, 0}}};

    shapes[5] = {{"Glass", Shared(Mesh::Tube(0.68f, 0.62f, kGlass, 6)), false, {0, mid, 0}},
                 {"Rim", Shared(Mesh::Torus(0.68f, 0.07f, 6, 8)), true, {0, kGlass, 0}}};

    shapes[6] = {{"Glass", Shared(Mesh::Tube(0.72f, 0.66f, kGlass, 4)), false, {0, mid, 0}, {0, 45, 0}},
                 {"Base", Shared(Mesh::Box({1.25f, 0.2f, 1.25f})), true, {0, -0.1f, 0}}};

    shapes[7] = {{"Glass", tube, false, {0, mid, 0}},
                 {"Foot", Shared(Mesh::Torus(0.72f, 0.14f, 32, 12)), true, {0, 0.12f, 0}},
                 {"Lip", Shared(Mesh::Torus(0.7f, 0.1f, 32, 10)), true, {0, kGlass, 0}}};

    auto ring = Shared(Mesh::Cylinder(0.64f, 0.12f, 32, false));
    shapes[8] = {{"Glass", tube, false, {0, mid, 0}},
                 {"Band1", ring, true, {0, 1.0f, 0}},
                 {"Band2", ring, true, {0, 2.5f, 0}},
                 {"Band3", ring, true, {0, 4.0f, 0}}};

    auto rib = Shared(Mesh::Box({0.08f, kGlass, 0.08f}));
    shapes[9] = {{"Glass", Shared(Mesh::Tube(0.64f, 0.58f, kGlass, 8)), false, {0, mid, 0}},
                 {"RibE", rib, true, {0.64f, mid, 0}},
                 {"RibW", rib, true, {-0.64f, mid, 0}},
                 {"RibN", rib, true, {0, mid, 0.64f}},
                 {"RibS", rib, true, {0, mid, -0.64f}}};

    shapes[10] = {{"Glass", tube, false, {0, mid, 0}},
                  {"Stem", Shared(Mesh::Cylinder(0.16f, 0.5f, 16)), true, {0, -0.25f, 0}},
                  {"Foot", Shared(Mesh::Cone(0.75f, 0.3f, 32)), true, {0, -0.55f, 0}}};

    auto coil = Shared(Mesh::Torus(0.63f, 0.03f, 32, 6));
    shapes[11] = {{"Glass", tube, false, {0, mid, 0}}};
    for (int i = 0; i < 5; ++i)
        shapes[11].push_back(
            {"Coil" + std::to_string(i + 1), coil, true, {0, 0.8f + 0.8f * i, 0}, {i % 2 ? -8.0f : 8.0f, 0, 0}});
    return shapes;
}

// The ball skins: a body centred on the ball's origin, with decorations as separate meshes.
// Every piece wears the ball's colour, so the shapes alone tell the skins apart.
std::vector<std::vector<Piece>> BallShapes() {
    std::vector<std::vector<Piece>> shapes(GameData::MaxBallSkins);
    auto sphere = Shared(Mesh::Sphere(kBall, 24, 16));
    auto Body = [](std::shared_ptr<Mesh> pMesh) { return Piece{"Body", std::move(pMesh), false, {}, {}, true}; };

    shapes[0] = {Body(sphere)};

    shapes[1] = {Body(sphere), {"Ring", Shared(Mesh::Torus(kBall, 0.05f, 32, 8))}};

    auto hoop = Shared(Mesh::Torus(kBall, 0.04f, 32, 8));
    shapes[2] = {Body(sphere), {"HoopX", hoop, false, {}, {90, 0, 0}}, {"HoopZ", hoop, false, {}, {0, 0, 90}}};

    auto spike = Shared(Mesh::Cone(0.08f, 0.16f, 12));
    float out = 0.38f + 0.07f;
    shapes[3] = {Body(Shared(Mesh::Sphere(0.38f, 24, 16))),
                 {"SpikeUp", spike, false, {0, out, 0}, {0, 0, 0}},
                 {"SpikeDown", spike, false, {0, -out, 0}, {180, 0, 0}},
                 {"SpikeEast", spike, false, {out, 0, 0}, {0, 0, -90}},
                 {"SpikeWest", spike, false, {-out, 0, 0}, {0, 0, 90}},
                 {"SpikeNorth", spike, false, {0, 0, out}, {90, 0, 0}},
                 {"SpikeSouth", spike, false, {0, 0, -out}, {-90, 0, 0}}};

    shapes[4] = {Body(Shared(Mesh::Capsule(0.36f, 0.84f, 24, 8)))};

    shapes[5] = {Body(Shared(Mesh::Sphere(kBall, 8, 5)))};

    shapes[6] = {Body(sphere),
                 {"StripeLow", Shared(Mesh::Cylinder(0.375f, 0.08f, 24, false)), false, {0, -0.2f, 0}},
                 {"StripeMid", Shared(Mesh::Cylinder(0.425f, 0.08f, 24, false)), false, {0, 0, 0}},
                 {"StripeHigh", Shared(Mesh::Cylinder(0.375f, 0.08f, 24, false)), false, {0, 0.2f, 0}}};

    shapes[7] = {Body(Shared(Mesh::Box(Vector3(0.7f)))), {"Round", Shared(Mesh::Sphere(0.45f, 16, 12))}};

    shapes[8] = {Body(Shared(Mesh::Sphere(0.38f, 24, 16))),
                 {"Tip", Shared(Mesh::Cone(0.3f, 0.4f, 24)), false, {0, 0.36f, 0}}};

    shapes[9] = {Body(Shared(Mesh::Sphere(0.36f, 24, 16))),
                 {"Halo", Shared(Mesh::Torus(0.48f, 0.035f, 40, 8)), false, {}, {0, 0, 25}}};

    auto stud = Shared(Mesh::Sphere(0.09f, 10, 6));
    shapes[10] = {Body(Shared(Mesh::Sphere(0.38f, 24, 16)))};
    for (int i = 0; i < 8; ++i) {
        float d = 0.38f / std::sqrt(3.0f);
        Vector3 at{i & 1 ? d : -d, i & 2 ? d : -d, i & 4 ? d : -d};
        shapes[10].push_back({"Stud" + std::to_string(i + 1), stud, false, at});
    }

    shapes[11] = {{"Donut", Shared(Mesh::Torus(0.27f, 0.15f, 32, 12)), false, {}, {90, 0, 0}},
                  {"Core", Shared(Mesh::Sphere(0.13f, 12, 8))}};
    return shapes;
}

// Glass tints and accent colours of the container skins, in skin order.
constexpr std::array<Color, 12> kGlassTints = {{{0.85f, 0.95f, 1.0f, 0.35f},
                                                {0.9f, 1.0f, 0.92f, 0.35f},
                                                {1.0f, 0.95f, 0.85f, 0.35f},
                                                {0.92f, 0.9f, 1.0f, 0.35f},
                                                {0.8f, 0.92f, 0.95f, 0.4f},
                                                {1.0f, 0.9f, 0.95f, 0.35f},
                                                {0.88f, 0.88f, 0.88f, 0.3f},
                                                {0.85f, 1.0f, 1.0f, 0.4f},
                                                {1.0f, 1.0f, 0.85f, 0.35f},
                                                {0.9f, 0.95f, 1.0f, 0.45f},
                                                {0.95f, 0.88f, 0.82f, 0.35f},
                                                {0.86f, 0.9f, 1.0f, 0.3f}}};
constexpr std::array<Color, 12> kAccents = {{{0.78f, 0.8f, 0.84f, 1},
                                             {0.85f, 0.68f, 0.25f, 1},
                                             {0.72f, 0.45f, 0.3f, 1},
                                             {0.3f, 0.3f, 0.34f, 1},
                                             {0.9f, 0.9f, 0.92f, 1},
                                             {0.55f, 0.35f, 0.65f, 1},
                                             {0.45f, 0.3f, 0.18f, 1},
                                             {0.2f, 0.55f, 0.6f, 1},
                                             {0.95f, 0.8f, 0.3f, 1},
                                             {0.6f, 0.62f, 0.66f, 1},
                                             {0.35f, 0.22f, 0.12f, 1},
                                             {0.25f, 0.45f, 0.8f, 1}}};

// Ball colours by colour id 1..14. Lightness differs as well as hue, so neighbouring colours
// stay apart for players with red-green or blue-yellow colour blindness.
constexpr std::array<Color, 14> kBallColors = {{{0.87f, 0.08f, 0.00f, 1},    // red
                                                {0.08f, 0.30f, 1.00f, 1},    // blue
                                                {1.00f, 0.91f, 0.00f, 1},    // yellow
                                                {0.20f, 0.40f, 0.25f, 1},    // green
                                                {1.00f, 0.52f, 0.00f, 1},    // orange
                                                {0.59f, 0.15f, 0.70f, 1},    // purple
                                                {0.60f, 0.77f, 1.00f, 1},    // sky
                                                {1.00f, 0.67f, 0.66f, 1},    // pink
                                                {0.40f, 0.11f, 0.00f, 1},    // brown
                                                {0.97f, 1.00f, 1.00f, 1},    // white
                                                {0.19f, 0.11f, 0.14f, 1},    // black
                                                {0.67f, 0.80f, 0.44f, 1},    // lime
                                                {0.00f, 0.04f, 0.38f, 1},    // navy
                                                {0.00f, 0.57f, 0.63f, 1}}};  // teal
static_assert(kBallColors.size() == GameData::MaxBallColorAmount);

constexpr std::array<Color, 8> kWaterTints = {{{0.30f, 0.60f, 0.90f, 0.6f},
                                               {0.20f, 0.75f, 0.75f, 0.6f},
                                               {0.15f, 0.45f, 0.40f, 0.6f},
                                               {0.55f, 0.85f, 0.60f, 0.6f},
                                               {0.60f, 0.50f, 0.85f, 0.6f},
                                               {0.90f, 0.55f, 0.65f, 0.6f},
                                               {0.90f, 0.70f, 0.35f, 0.6f},
                                               {0.10f, 0.20f, 0.55f, 0.6f}}};

// The finish animation of a container: squash on landing, bounce up, settle; about 0.5 s.
std::shared_ptr<engine::AnimationClip> FinishClip() {
    auto clip = std::make_shared<engine::AnimationClip>("ContainerFinished", 0.5f, false);
    clip->AddCurve("", engine::AnimatedProperty::LocalScale,
                   {{0.0f, Vector3(1, 1, 1)},
                    {0.1f, Vector3(1.12f, 0.85f, 1.12f)},
                    {0.22f, Vector3(0.92f, 1.1f, 0.92f)},
                    {0.34f, Vector3(1.04f, 0.97f, 1.04f)},
                    {0.5f, Vector3(1, 1, 1)}},
                   engine::CurveInterpolation::Smooth);
    clip->AddCurve("", engine::AnimatedProperty::LocalPosition,
                   {{0.0f, Vector3(0, 0, 0)},
                    {0.1f, Vector3(0, 0, 0)},
                    {0.22f, Vector3(0, 0.35f, 0)},
                    {0.34f, Vector3(0, 0, 0)},
                    {0.5f, Vector3(0, 0, 0)}},
                   engine::CurveInterpolation::Smooth);
    clip->AddEvent(0.1f, "OnAnimEvents", GameBallContainerControl::FinishedEventKey);
    return clip;
}

void RegisterContainerTemplate() {
    // The resting state comes first so that it, not the finish animation, plays on creation;
    // it also puts the node back exactly at rest once the finish animation hands over to it.
    auto idle = std::make_shared<engine::AnimationClip>("ContainerIdle", 0.0f, false);
    idle->AddCurve("", engine::AnimatedProperty::LocalScale, {{0.0f, Vector3(1, 1, 1)}});
    idle->AddCurve("", engine::AnimatedProperty::LocalPosition, {{0.0f, Vector3(0, 0, 0)}});
    auto finish = FinishClip();
    engine::Resources::RegisterTemplate(
        GameBallContainerControl::TemplatePath, [idle, finish](engine::Transform* pParent) {
            engine::GameObject* root = engine::GameObject::Create("BallContainerControl", pParent);
            root->SetLayer(kContainerLayer);
            // The container body, floor to just above the glass.
            root->AddComponent<engine::BoxCollider>(Vector3(0, 2.4f, 0), Vector3(1.6f, 4.8f, 1.6f));
            auto* view = root->AddComponent<GameBallContainerControl>();
            engine::GameObject* node = engine::GameObject::Create("SelfAnim", root->transform());
            auto* animator = node->AddComponent<engine::Animator>();
            animator->AddState("Idle", idle);
            animator->AddState(GameBallContainerControl::FinishState, finish, "Idle");
            node->AddComponent<GameAnimatorEvents>();
            view->SelfAnim = animator;
            return root;
        });
}

void RegisterBallTemplate() {
    engine::Resources::RegisterTemplate(GameBallInfoControl::TemplatePath, [](engine::Transform* pParent) {
        engine::GameObject* root = engine::GameObject::Create("BallInfoControl", pParent);
        root->AddComponent<GameBallInfoControl>();
        return root;
    });
}

}  // namespace

std::string SkinModelPath(const std::string& pType, int pIndex) {
    return Numbered("_Balls/skin_" + pType + "_", pIndex);
}

std::string BallColorMaterialPath(int pTypeIndex) {
    return Numbered(std::string("_Balls/skin_") + GameData::BallType + "_color_", pTypeIndex);
}

std::string WaterMaterialPath(int pIndex) { return Numbered("_Water/water_", pIndex); }

int CurrentSkinIndex(const std::string& pType) { return GameData::Instance().GetCurSkinByType(pType); }

void RegisterGameResources() {
    RegisterContainerTemplate();
    RegisterBallTemplate();

    auto containers = ContainerShapes();
    for (int i = 0; i < GameData::MaxContainerSkins; ++i) {
        std::string name = Numbered("skin_container_", i + 1);
        SkinModel model{containers[i], MakeMaterial(name + "_glass", ShadingKind::Glass, kGlassTints[i]),
                        MakeMaterial(name + "_trim", ShadingKind::Lit, kAccents[i])};
        RegisterSkinModel(SkinModelPath(GameData::ContainerType, i + 1), name, std::move(model));
    }

    auto balls = BallShapes();
    auto plain = MakeMaterial("skin_ball_plain", ShadingKind::Lit, Color::White());
    for (int i = 0; i < GameData::MaxBallSkins; ++i)
        RegisterSkinModel(SkinModelPath(GameData::BallType, i + 1), Numbered("skin_ball_", i + 1),
                          SkinModel{balls[i], plain, plain});

    for (int i = 0; i < int(kBallColors.size()); ++i) {
        std::string path = BallColorMaterialPath(i + 1);
        engine::Resources::RegisterMaterial(
            path, MakeMaterial(path.substr(path.find('/') + 1), ShadingKind::Lit, kBallColors[i]));
    }
    for (int i = 0; i < int(kWaterTints.size()); ++i) {
        std::string path = WaterMaterialPath(i + 1);
        engine::Resources::RegisterMaterial(
            path, MakeMaterial(path.substr(path.find('/') + 1), ShadingKind::Water, kWaterTints[i]));
    }
}
