#include "game/GameScene.h"

#include <memory>
#include <vector>

#include "ads/GameAutoBanner.h"
#include "ads/ZelAdsBtnRv.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameBoardFraming.h"
#include "game/GameCoinCounter.h"
#include "game/GameManager.h"
#include "game/GameOperationControl.h"
#include "game/GameResources.h"
#include "media/ZelSoundManager.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelDebugTemplates.h"
#include "ui/ZelDialogManager.h"
#include "ui/ZelIphoneXAdaptor.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Physics layer of the invisible plane a dragged ball slides on.
constexpr int kDragPlaneLayer = 9;
// World height of a lifted ball; a dragged ball follows the finger at this height.
constexpr float kLiftedBallHeight = 5.5f;

// The camera looks down at 60 degrees with a narrow 20 degree view (on the 720x1280 reference
// screen), from 64 units away, so that the three containers of a one-row board (x -3, 0, 3 at
// z -1, aimed at their collider centres 2.4 above the ground) stand under the UI points
// (-170, -245), (0, -245) and (170, -245) of a full-screen popup, and the three rows of a
// 15-container board, lifted balls included, fit between the title area and the bottom edge.
// GameBoardFraming widens the view on other shapes so the board keeps the canvases' scale.
constexpr Vector3 kCameraPosition{0.0f, 60.03f, -29.28f};
constexpr Vector3 kCameraEuler{60.0f, 0.0f, 0.0f};

// The ground is a slab whose top face is at y 0 in its default placement (the level controller
// moves and stretches it for boards of more than ten containers).
constexpr Vector3 kGroundSize{14.0f, 1.1320792f, 12.0f};

std::shared_ptr<engine::Mesh> SharedMesh(engine::Mesh pMesh) {
    pMesh.ShrinkToFit();
    return std::make_shared<engine::Mesh>(std::move(pMesh));
}

std::shared_ptr<engine::Material> MakeMaterial(const std::string& pName, engine::ShadingKind pShading, Color pColor) {
    auto material = std::make_shared<engine::Material>(pName, pShading);
    material->SetColor(pColor);
    return material;
}

engine::MeshRenderer* AddMesh(GameObject* pObject, engine::Mesh pMesh, std::shared_ptr<engine::Material> pMaterial) {
    pObject->AddComponent<engine::MeshFilter>(SharedMesh(std::move(pMesh)));
    return pObject->AddComponent<engine::MeshRenderer>(std::move(pMaterial));
}

engine::Camera* BuildCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->transform()->SetPosition(kCameraPosition);
    go->transform()->SetEulerAngles(kCameraEuler);
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetMain(true);
    camera->SetFieldOfView(GameBoardFraming::ReferenceFieldOfView);
    camera->SetNearClipPlane(1.0f);
    camera->SetFarClipPlane(500.0f);
    camera->SetBackgroundColor({0.55f, 0.78f, 0.93f, 1.0f});
    go->AddComponent<GameBoardFraming>();
    return camera;
}

struct Board {
    engine::Transform* modelParent;
    engine::Transform* ground;
    engine::Renderer* water;
};

Board BuildBoard() {
    GameObject* root = GameObject::Create("Board");
    GameObject* modelParent = GameObject::Create("ModelParent", root->transform());

    GameObject* ground = GameObject::Create("GroundTrans", root->transform());
    ground->transform()->SetLocalPosition({0.0f, -0.5660396f, 0.0f});
    AddMesh(ground, engine::Mesh::Box(kGroundSize),
            MakeMaterial("Ground", engine::ShadingKind::Ground, BoardGroundColor()));

    // A wide water surface just below the slab's top, moving and stretching with it.
    GameObject* water = GameObject::Create("WaterRender", ground->transform());
    water->transform()->SetLocalPosition({0.0f, 0.3f, 0.0f});
    auto waterLook = MakeMaterial("Water", engine::ShadingKind::Water, {0.3f, 0.65f, 0.85f, 0.8f});
    waterLook->SetFloat("_DriftLight", WaterDriftLight);
    auto* waterRenderer = AddMesh(water, engine::Mesh::Plane({80.0f, 80.0f}, 8), std::move(waterLook));

    // Thin and far wider than the view, so every finger position over the board meets it.
    GameObject* dragPlane = GameObject::Create("DragPlane", root->transform());
    dragPlane->SetLayer(kDragPlaneLayer);
    dragPlane->transform()->SetPosition({0.0f, kLiftedBallHeight, 3.0f});
    dragPlane->AddComponent<engine::BoxCollider>(Vector3(0.0f, -0.01f, 0.0f), Vector3(200.0f, 0.02f, 200.0f));

    return {modelParent->transform(), ground->transform(), waterRenderer};
}

engine::ParticleSystem* BuildFinishParticle() {
    GameObject* go = GameObject::Create("FinishParticle");
    go->transform()->SetPosition({0.0f, 7.0f, 2.0f});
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
                     .playOnAwake = false};
    burst->emission() = {.enabled = true, .rateOverTime = 0.0f, .bursts = {{0.0f, 80}}};
    burst->shape() = {.enabled = true, .shapeType = engine::ParticleSystem::ShapeType::Cone, .radius = 0.5f, .angle = 35.0f};
    burst->colorOverLifetime() = {.enabled = true, .keys = {{0.0f, Color::White()}, {1.0f, {1, 1, 1, 0}}}};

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
                       .playOnAwake = false};
    glitter->emission() = {.enabled = true, .rateOverTime = 60.0f, .bursts = {{0.0f, 40}}};
    glitter->shape() = {.enabled = true, .shapeType = engine::ParticleSystem::ShapeType::Sphere, .radius = 2.0f, .angle = 0.0f};
    glitter->sizeOverLifetime() = {.enabled = true, .keys = {{0.0f, 1.0f}, {1.0f, 0.0f}}};

    // Confetti in the balls' bright colours, thrown high over the board and drifting down.
    const Color confetti[] = {{0.95f, 0.25f, 0.35f, 1}, {0.2f, 0.5f, 1.0f, 1}, {0.3f, 0.85f, 0.4f, 1},
                              {1.0f, 0.55f, 0.8f, 1},   {0.6f, 0.4f, 1.0f, 1}};
    for (const Color& colour : confetti) {
        GameObject* piece = GameObject::Create("Confetti", go->transform());
        auto* system = piece->AddComponent<engine::ParticleSystem>();
        system->main() = {.duration = 1.8f,
                          .loop = false,
                          .startLifetime = 1.8f,
                          .startSpeed = 16.0f,
                          .startSize = 0.55f,
                          .startColor = colour,
                          .gravityModifier = 0.9f,
                          .maxParticles = 40,
                          .simulationSpace = engine::ParticleSystem::SimulationSpace::World,
                          .playOnAwake = false};
        system->emission() = {.enabled = true, .rateOverTime = 0.0f, .bursts = {{0.0f, 30}}};
        system->shape() = {.enabled = true, .shapeType = engine::ParticleSystem::ShapeType::Cone, .radius = 1.5f, .angle = 50.0f};
        system->colorOverLifetime() = {.enabled = true, .keys = {{0.0f, Color::White()}, {0.8f, Color::White()}, {1.0f, {1, 1, 1, 0}}}};
    }
    return burst;
}

GameObject* AddShape(engine::Transform* pParent, const std::string& pName, const std::string& pQuery, Vector2 pPosition,
                     Vector2 pSize, Color pColor) {
    GameObject* go = UiBuild::Placed(pName, pParent, pPosition, pSize);
    UiBuild::AddImage(go, UiPalette::Sdf(pQuery, pSize), pColor);
    return go;
}

// Main-screen buttons: a glossy disc of kButtonSize UI units with a white icon.
constexpr float kButtonSize = 96.0f;
// Distance of the top bar's middle from the top edge, and of the level number's middle above
// the screen's middle (UI units).
constexpr float kBarY = 72.0f;
constexpr float kTitleY = 437.0f;
constexpr Color kSettingColor{0.45f, 0.52f, 0.62f, 1};
constexpr Color kBallColor{0.93f, 0.33f, 0.31f, 1};

ZelCommButtonView* BuildRoundButton(engine::Transform* pCanvas, const std::string& pName, Vector2 pAnchor,
                                    Vector2 pPosition, Color pColor) {
    GameObject* button = UiBuild::Placed(pName, pCanvas, pPosition, {kButtonSize, kButtonSize}, pAnchor);
    UiBuild::AddImage(
        button,
        UiPalette::Sdf("circle?outline=5&oc=ffffff&shadow=6&sy=-4&grad=0.2&gloss=0.35", {kButtonSize, kButtonSize}),
        pColor, true);
    auto* view = button->AddComponent<ZelCommButtonView>();
    view->buttonName = pName;
    return view;
}

// A cog with eight teeth.
void BuildGearIcon(engine::Transform* pButton, Color) {
    AddShape(pButton, "Gear", "gear?n=8", {0, 0}, {58, 58}, UiPalette::Label);
}

// Four rounded squares.
void BuildGridIcon(engine::Transform* pButton) { AddShape(pButton, "Grid", "grid", {0, 0}, {52, 52}, UiPalette::Label); }

// A circular arrow.
void BuildResetIcon(engine::Transform* pButton, Color) {
    AddShape(pButton, "Arrow", "refresh?w=8", {0, 0}, {58, 58}, UiPalette::Label);
}

// A glossy ball.
void BuildBallIcon(engine::Transform* pButton) {
    AddShape(pButton, "Ball", "circle?outline=3&oc=ffffff&gloss=0.55&grad=0.25", {0, 0}, {50, 50}, kBallColor);
}

// The hint badge of the skin-unlock button: a red dot on the button's corner that pulses when
// its "Pose" state plays.
GameObject* BuildUnlockBtnTip(engine::Transform* pButton) {
    GameObject* tip = UiBuild::Placed("UnlockBtnTip", pButton, {34.0f, 34.0f}, {30.0f, 30.0f});
    UiBuild::AddImage(tip, UiPalette::Sdf("circle?outline=3&oc=ffffff&shadow=3", {30, 30}), {0.95f, 0.2f, 0.2f, 1.0f});
    auto idle = std::make_shared<engine::AnimationClip>("UnlockTipIdle", 0.0f, false);
    auto pose = std::make_shared<engine::AnimationClip>("UnlockTipPose", 0.6f, false);
    pose->AddCurve("", engine::AnimatedProperty::LocalScale,
                   {{0.0f, Vector3(1.0f)}, {0.15f, Vector3(1.35f)}, {0.3f, Vector3(0.9f)}, {0.45f, Vector3(1.1f)},
                    {0.6f, Vector3(1.0f)}},
                   engine::CurveInterpolation::Smooth);
    auto* animator = tip->AddComponent<engine::Animator>();
    animator->AddState("Idle", idle);
    animator->AddState("Pose", pose, "Idle");
    tip->SetActive(false);
    return tip;
}

// A pill button with a label; pPlayMark puts a video mark before it.
GameObject* BuildPillLook(engine::Transform* pCanvas, const std::string& pName, Vector2 pAnchor, Vector2 pPosition,
                          Vector2 pSize, Color pColor, const std::string& pLabelKey, bool pPlayMark) {
    GameObject* button = UiBuild::Placed(pName, pCanvas, pPosition, pSize, pAnchor);
    UiBuild::AddImage(button, UiPalette::ButtonSprite(), pColor, true, engine::ImageType::Sliced);
    // With a video mark the label takes the room right of it, so a long word never runs under it.
    const float labelLeft = pPlayMark ? 60.0f : 20.0f;
    const float labelRight = pPlayMark ? 12.0f : 20.0f;
    const float labelX = (labelLeft - labelRight) / 2;
    if (pPlayMark) {
        AddShape(button->transform(), "PlayMark", "circle", {-pSize.x / 2 + 34, 0}, {44, 44}, {1, 1, 1, 0.3f});
        AddShape(button->transform(), "Triangle", "triangle", {-pSize.x / 2 + 36, 0}, {22, 22}, UiPalette::Label);
    }
    GameObject* label =
        UiBuild::Placed("Label", button->transform(), {labelX, 0}, {pSize.x - labelLeft - labelRight, pSize.y});
    UiBuild::AddLocalizedText(label, pLabelKey, 32, UiPalette::Label);
    return button;
}

// The coin counter of the top bar: a coin and the balance on a dark pill.
void BuildCoinCounter(engine::Transform* pCanvas, Vector2 pAnchor, Vector2 pPosition) {
    constexpr Vector2 size{236.0f, 64.0f};
    GameObject* pill = UiBuild::Placed("CoinCounter", pCanvas, pPosition, size, pAnchor);
    UiBuild::AddImage(pill, UiPalette::Sdf("roundrect?r=-1", size), {0.05f, 0.18f, 0.32f, 0.45f});
    GameObject* coin = UiBuild::Placed("CoinIcon", pill->transform(), {-size.x / 2 + 32.0f, 0.0f}, {52.0f, 52.0f});
    UiBuild::AddImage(coin, UiPalette::CoinSprite(), UiPalette::Coin);
    GameObject* value = UiBuild::Placed("CoinValue", pill->transform(), {22.0f, 0.0f}, {size.x - 64.0f, size.y});
    auto* counter = pill->AddComponent<GameCoinCounter>();
    counter->ValueText = UiBuild::AddText(value, "0", 34, UiPalette::Label);
}

// The moment a level is won: a ribbon over the board, hidden until the win sequence shows it.
GameObject* BuildWinBanner(engine::Transform* pCanvas) {
    constexpr Vector2 size{580.0f, 120.0f};
    GameObject* banner = UiBuild::Placed("WinBanner", pCanvas, {0.0f, 120.0f}, size, {0.5f, 0.5f});
    UiBuild::AddImage(banner, UiPalette::ButtonSprite(), UiPalette::Reward, false, engine::ImageType::Sliced);
    for (float side : {-1.0f, 1.0f})
        AddShape(banner->transform(), "Star", "star?n=5&inner=0.45&outline=3&oc=ffffff", {side * (size.x / 2 - 54), 4},
                 {58, 58}, {1.0f, 0.93f, 0.45f, 1});
    GameObject* label = UiBuild::Placed("Label", banner->transform(), {0, 2}, {size.x - 180, size.y});
    UiBuild::AddLocalizedText(label, "txt_mainpage_level_complete", 40, UiPalette::Label);
    banner->SetActive(false);
    return banner;
}

struct Ui {
    GameOperationControl* input;
    engine::Text* title;
    GameObject* unlockTip;
    GameObject* debugSelect;
    ZelCommButtonView* skip;
    GameObject* winBanner;
    std::vector<GameObject*> debugRow;
};

Ui BuildCanvas() {
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();

    GameObject* canvasGo = GameObject::CreateUI("Canvas");
    UiBuild::AddScaledCanvas(canvasGo);
    engine::Transform* canvas = canvasGo->transform();

    // The invisible surface that catches the board's presses and drags. Everything drawn after
    // it (buttons, popups) lies on top and keeps touches away from the board.
    GameObject* surface = UiBuild::Stretched("GameOperationControl", canvas);
    UiBuild::AddImage(surface, nullptr, Color::Clear(), true);
    auto* input = surface->AddComponent<GameOperationControl>();

    // The HUD keeps clear of notches and rounded corners; the board surface and popups cover
    // the whole screen.
    GameObject* safeArea = UiBuild::Stretched("SafeArea", canvas);
    safeArea->AddComponent<ZelIphoneXAdaptor>();
    engine::Transform* hud = safeArea->transform();

    // The top bar: two buttons at each side and the coin counter between them.
    const Vector2 topLeft{0.0f, 1.0f}, topRight{1.0f, 1.0f}, top{0.5f, 1.0f};
    ZelCommButtonView* setting = BuildRoundButton(hud, "SettingBtn", topLeft, {70.0f, -kBarY}, kSettingColor);
    BuildGearIcon(setting->transform(), kSettingColor);
    ZelCommButtonView* levels = BuildRoundButton(hud, "SelectLevelBtn", topLeft, {178.0f, -kBarY}, UiPalette::Action);
    BuildGridIcon(levels->transform());
    ZelCommButtonView* reset = BuildRoundButton(hud, "ResetBtn", topRight, {-178.0f, -kBarY}, UiPalette::Confirm);
    BuildResetIcon(reset->transform(), UiPalette::Confirm);
    ZelCommButtonView* unlock = BuildRoundButton(hud, "UnlockBallBtn", topRight, {-70.0f, -kBarY}, UiPalette::Reward);
    BuildBallIcon(unlock->transform());
    GameObject* unlockTip = BuildUnlockBtnTip(unlock->transform());
    BuildCoinCounter(hud, top, {0.0f, -kBarY});

    // The level title hangs from the screen's middle, as the board does (not from the safe
    // area), so it sits just above the board; the board's framing moves both where a notch
    // or a landscape window needs it, and keeps it out of the top bar.
    const Vector2 middle{0.5f, 0.5f};
    GameObject* caption = UiBuild::Placed("LevelCaption", canvas, {0.0f, kTitleY + 40.0f}, {240.0f, 26.0f}, middle);
    UiBuild::AddLocalizedText(caption, "txt_mainpage_level_caption", 22, {1, 1, 1, 0.9f});
    GameObject* titleGo = UiBuild::Placed("CurLevelTitle", canvas, {0.0f, kTitleY}, {440.0f, 52.0f}, middle);
    engine::Text* title = UiBuild::AddText(titleGo, "", 50, UiPalette::Label);
    if (engine::Camera* camera = engine::Camera::main())
        if (auto* framing = camera->gameObject()->GetComponent<GameBoardFraming>()) {
            framing->Caption = caption->rectTransform();
            framing->Title = titleGo->rectTransform();
            framing->SafeArea = safeArea->GetComponent<ZelIphoneXAdaptor>();
            framing->Reframe();
        }

    // The video and developer buttons below the board, in the bottom corners.
    const Vector2 bottomRight{1.0f, 0.0f};
    // The skip button pays by rewarded video: its look follows the video's readiness.
    GameObject* skipLook = BuildPillLook(hud, "RvSkipBtn", bottomRight, {-140.0f, 62.0f}, {220.0f, 76.0f},
                                         UiPalette::Reward, "txt_btn_skip", true);
    ZelCommButtonView* skip = ZelAdsBtnRv::Dress(skipLook, {220.0f, 76.0f}, "RvSkipBtn");

    ZelDebugTools debug = BuildDebugTools(hud);

    GameObject* winBanner = BuildWinBanner(canvas);

    GameObject* popups = UiBuild::Stretched("PopupRoot", canvas);
    ZelDialogManager::CreateIn(popups->transform());

    return {input, title, unlockTip, debug.levelSelect, skip, winBanner, debug.row};
}

void BuildGameScene() {
    engine::Camera* camera = BuildCamera();
    Board board = BuildBoard();
    engine::ParticleSystem* finish = BuildFinishParticle();
    Ui ui = BuildCanvas();
    GameObject::Create("ZelSoundManager")->AddComponent<ZelSoundManager>();

    // Built inactive so that its creation step already sees the scene references.
    GameObject* managerGo = GameObject::Create("GameManager");
    managerGo->SetActive(false);
    auto* manager = managerGo->AddComponent<GameManager>();
    manager->ModelParent = board.modelParent;
    manager->GroundTrans = board.ground;
    manager->WaterRender = board.water;
    manager->operationControl = ui.input;
    manager->CurLevelTitle = ui.title;
    manager->UnlockBtnTip = ui.unlockTip;
    manager->DebugSelectBtn = ui.debugSelect;
    manager->DebugToolButtons = ui.debugRow;
    manager->RvSkipBtn = ui.skip;
    manager->FinishParticle = finish;
    manager->WinBanner = ui.winBanner;
    manager->m_MainCam = camera;
    // Keeps a banner up once banners begin, and brings it back a minute after the player
    // closes it; the level controller switches it on with its first banner request.
    GameObject* autoBanner = GameObject::Create("GameAutoBanner");
    autoBanner->SetActive(false);
    autoBanner->AddComponent<GameAutoBanner>();
    manager->AutoBanner = autoBanner;
    managerGo->SetActive(true);
}

}  // namespace

void RegisterGameScene() { engine::World::Get().RegisterScene(GameSceneIndex, BuildGameScene); }
