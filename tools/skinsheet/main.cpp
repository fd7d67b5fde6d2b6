/*
 * Shows the ball and container skins on one screen: twelve stands with balls, a strip of ball
 * colours in front and a grid of icons on top. The setup callback registers the game's resources
 * and icons and gives the runner a scene builder, which puts the scene together from camera,
 * ground, stands, palette and icons. The parts share no variables, but their positions are chosen
 * to fit together in one fixed view, so moving one may mean moving others.
 */
#include <memory>
#include <string>

#include "data/GameData.h"
#include "data/GameUnlockPopItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/player/Runner.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/GameIcons.h"
#include "game/GameResources.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

// Four by three gives skins 1 to 12, the same range the icon grid shows; the centring in
// BuildSheet also assumes four columns.
constexpr int kColumns = 4;
constexpr int kRows = 3;
// Side of an icon cell in UI units (1080 x 1920 reference).
constexpr float kCell = 132;

void BuildCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->transform()->SetPosition({0.0f, 58.0f, -36.0f});
    go->transform()->SetEulerAngles({56.0f, 0.0f, 0.0f});
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetMain(true);
    // A narrow angle from far away keeps perspective mild, so stands in the front and back rows
    // appear at similar sizes.
    camera->SetFieldOfView(20.0f);
    camera->SetNearClipPlane(1.0f);
    camera->SetFarClipPlane(500.0f);
    camera->SetBackgroundColor({0.55f, 0.78f, 0.93f, 1.0f});
}

// Container skin n with four balls of skin n, each ball a different colour, at the view's
// ball heights 1 to 4.
void BuildStand(int pSkin, Vector3 pAt) {
    GameObject* stand = GameObject::Create("Stand" + std::to_string(pSkin));
    stand->transform()->SetPosition(pAt);
    engine::Resources::Instantiate(SkinModelPath(GameData::ContainerType, pSkin), stand->transform());
    for (int slot = 0; slot < 4; ++slot) {
        GameObject* ball = GameObject::Create("Ball", stand->transform());
        ball->transform()->SetLocalPosition({0, float(slot + 1), 0});
        GameObject* model = engine::Resources::Instantiate(SkinModelPath(GameData::BallType, pSkin), ball->transform());
        // Without a model there is nothing to colour, so the slot stays empty and the other balls
        // are still built.
        if (!model) continue;
        // Steps of three keep the colours within a stand apart, and the modulo wraps them into the
        // valid ids, which start at 1. With fourteen colours skin 1 gets 1, 4, 7, 10 and skin 12
        // gets 12, 1, 4, 7.
        int colour = (pSkin - 1 + slot * 3) % GameData::MaxBallColorAmount + 1;
        auto material = engine::Resources::LoadMaterial(BallColorMaterialPath(colour));
        for (engine::Renderer* renderer : model->GetComponentsInChildren<engine::Renderer>(true))
            renderer->SetSharedMaterials({material});
    }
}

// A strip of all ball colours as balls of skin 1 along the front edge.
void BuildPalette() {
    for (int colour = 1; colour <= GameData::MaxBallColorAmount; ++colour) {
        GameObject* ball = GameObject::Create("Colour" + std::to_string(colour));
        // 7.5 is the middle of 1 to 14, so fourteen balls are centred: colour 1 stands at x =
        // -5.85 and colour 14 at 5.85.
        ball->transform()->SetPosition({(float(colour) - 7.5f) * 0.9f, 0.45f, -8.0f});
        GameObject* model = engine::Resources::Instantiate(SkinModelPath(GameData::BallType, 1), ball->transform());
        if (!model) continue;
        auto material = engine::Resources::LoadMaterial(BallColorMaterialPath(colour));
        for (engine::Renderer* renderer : model->GetComponentsInChildren<engine::Renderer>(true))
            renderer->SetSharedMaterials({material});
    }
}

void BuildGround() {
    GameObject* ground = GameObject::Create("Ground");
    // The drop is half the box's height of 1.1320792, so a box centred on its origin has its top
    // at y = 0, where the stands are placed. Change both numbers together.
    ground->transform()->SetPosition({0.0f, -0.5660396f, -1.0f});
    ground->AddComponent<engine::MeshFilter>(std::make_shared<engine::Mesh>(engine::Mesh::Box({16.0f, 1.1320792f, 20.0f})));
    auto material = std::make_shared<engine::Material>("Ground", engine::ShadingKind::Ground);
    material->SetColor(BoardGroundColor());
    ground->AddComponent<engine::MeshRenderer>(material);
}

// The 24 icons in a grid along the top of the screen: ball skins 1 to 12, then container
// skins 1 to 12, eight to a row.
void BuildIcons() {
    GameObject* root = GameObject::CreateUI("Canvas");
    root->AddComponent<engine::Canvas>();
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    GameObject* strip = GameObject::CreateUI("Strip", root->transform());
    engine::RectTransform* rt = strip->rectTransform();
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, 0});
    // Three rows of 132 plus a margin of 8 above and below make the strip 412 high.
    rt->SetSizeDelta({0, 3 * kCell + 16});
    strip->AddComponent<engine::Image>()->SetColor({0.1f, 0.14f, 0.22f, 0.6f});
    for (int n = 0; n < 24; ++n) {
        const char* type = n < 12 ? GameData::BallType : GameData::ContainerType;
        GameObject* cell = GameObject::CreateUI("Icon", strip->transform());
        engine::RectTransform* c = cell->rectTransform();
        c->SetAnchors({0, 1}, {0, 1});
        c->SetPivot({0, 1});
        // Eight cells of 132 plus 12 on either side fill the 1080 reference width. Icon 13 is in
        // column 5 of row 1, at x = 672 and y = -140, and shows container skin 13 % 12 + 1 = 2.
        c->SetAnchoredPosition({12 + float(n % 8) * kCell, -8 - float(n / 8) * kCell});
        c->SetSizeDelta({kCell, kCell});
        auto* image = cell->AddComponent<engine::Image>();
        image->SetSprite(engine::Resources::Load<engine::Sprite>(GameUnlockPopItem::IconPath(type, n % 12 + 1)));
        image->SetPreserveAspect(true);
    }
}

void BuildSheet() {
    BuildCamera();
    BuildGround();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            int skin = row * kColumns + column + 1;
            // The 1.5 centres four columns on x = 0. Skin 6, in row 1 and column 1, stands at x =
            // -1.6 and z = -1.
            BuildStand(skin, {(float(column) - 1.5f) * 3.2f, 0.0f, 4.5f - float(row) * 5.5f});
        }
    BuildPalette();
    BuildIcons();
}

}  // namespace

// The skin sheet: the player's options (--window, --frames, --screenshot, --headless ...).
int main(int argc, char** argv) {
    engine::Runner::Game game;
    game.setup = [] {
        RegisterGameResources();
        RegisterGameIcons();
        engine::World::Get().RegisterScene(0, [] { BuildSheet(); });
        return 0;
    };
    game.makeWindow = engine::MakeSdlWindowBackend;
    return engine::Runner::Run(argc, argv, game);
}
