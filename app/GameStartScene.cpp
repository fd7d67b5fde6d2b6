/*
 * Builds the start scene in code and registers it with the templates its boot routine needs.
 * BuildStartScene lays out a canvas from back to front: background, logo, title, loading ring,
 * version line and last the parent of the consent screen. It then creates the boot component and
 * links it to the version line and that parent. Nothing is built at registration; the builders run
 * when the scene or a template is asked for.
 */
#include "app/GameStartScene.h"

#include <cmath>
#include <vector>

#include "app/GameInitSceneManager.h"
#include "app/GameLoadingIndicator.h"
#include "app/ZelGameStartRoot.h"
#include "app/ZelServiceObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

constexpr Color kSkyTop{0.20f, 0.55f, 0.86f, 1};
// BuildTube uses its numbers as indices into this table without a check, so they must lie between
// 0 and 3.
constexpr Color kBallColors[] = {
    {0.93f, 0.33f, 0.31f, 1}, {0.98f, 0.78f, 0.22f, 1}, {0.36f, 0.76f, 0.36f, 1}, {0.46f, 0.42f, 0.90f, 1}};

GameObject* Shape(engine::Transform* pParent, const std::string& pName, const std::string& pQuery, Vector2 pAt,
                  Vector2 pSize, Color pColor, Vector2 pAnchor = {0.5f, 0.5f}) {
    GameObject* go = UiBuild::Placed(pName, pParent, pAt, pSize, pAnchor);
    // The sprite is drawn at the object's own size, so outlines and corner radii aren't stretched.
    UiBuild::AddImage(go, UiPalette::Sdf(pQuery, pSize), pColor);
    return go;
}

// A glass tube holding balls bottom first.
void BuildTube(engine::Transform* pParent, const std::string& pName, Vector2 pAt, const std::vector<int>& pBalls) {
    // Balls are 66 across and 70 apart, starting at -106. Four of them sit at -106, -36, 34 and
    // 104, which fills the 300-high tube from -139 to 137; a fifth would stick out of it.
    GameObject* tube = Shape(pParent, pName, "roundrect?r=40&outline=6&oc=ffffffdd", pAt, {96, 300}, {1, 1, 1, 0.18f});
    for (size_t i = 0; i < pBalls.size(); ++i)
        Shape(tube->transform(), "Ball" + std::to_string(i), "circle?gloss=0.55&grad=0.25&shadow=3",
              {0, -106 + 70.0f * float(i)}, {66, 66}, kBallColors[pBalls[i]]);
}

void BuildStartScene() {
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    GameObject* canvasGo = GameObject::CreateUI("Canvas");
    UiBuild::AddScaledCanvas(canvasGo);
    engine::Transform* canvas = canvasGo->transform();

    GameObject* bg = UiBuild::Stretched("Background", canvas);
    // A small sprite is enough for the whole screen, as it holds just a gradient and no edge that
    // stretching could spoil.
    UiBuild::AddImage(bg, UiPalette::Sdf("rect?grad=0.45", {64, 64}), kSkyTop);
    // Soft light behind the logo.
    Shape(canvas, "Glow", "circle?shadow=60&sc=ffffff66", {0, 220}, {520, 520}, {1, 1, 1, 0.07f});

    GameObject* logo = UiBuild::Placed("Logo", canvas, {0, 250}, {420, 320});
    BuildTube(logo->transform(), "TubeLeft", {-130, -10}, {0, 1, 0});
    BuildTube(logo->transform(), "TubeMiddle", {0, 10}, {2, 2, 2, 2});
    BuildTube(logo->transform(), "TubeRight", {130, -10}, {3, 1});

    // Comes before the title so that it lies beneath it, shifted 3 to the right and 3 down.
    UiBuild::AddLocalizedText(UiBuild::Placed("TitleShadow", canvas, {3, -3}, {640, 120}), "txt_game_title", 104,
                     {0.05f, 0.2f, 0.4f, 0.45f});
    UiBuild::AddLocalizedText(UiBuild::Placed("Title", canvas, {0, 0}, {640, 120}), "txt_game_title", 104,
                              UiPalette::Label);
    UiBuild::AddLocalizedText(UiBuild::Placed("Subtitle", canvas, {0, -86}, {640, 50}), "txt_start_subtitle", 32,
                              {1, 1, 1, 0.9f});

    GameObject* spinner = UiBuild::Placed("LoadingIndicator", canvas, {0, -330}, {120, 120});
    auto* indicator = spinner->AddComponent<GameLoadingIndicator>();
    constexpr int kDots = 10;
    for (int i = 0; i < kDots; ++i) {
        // Sine for x and cosine for y put dot 0 at the top, (0, 46), and go round clockwise: dot 1
        // is near (27, 37) and dot 5 at (0, -46). GameLoadingIndicator brightens the dots in this
        // order and turns clockwise, so the brightest one leads; the other direction would put the
        // tail in front.
        const float angle = 6.2831853f * float(i) / float(kDots);
        GameObject* dot = UiBuild::Placed("Dot" + std::to_string(i), spinner->transform(),
                                          {46.0f * std::sin(angle), 46.0f * std::cos(angle)}, {20, 20});
        indicator->Dots.emplace_back(UiBuild::AddImage(dot, UiPalette::Sdf("circle", {20, 20}), UiPalette::Label));
    }
    UiBuild::AddLocalizedText(UiBuild::Placed("LoadingText", canvas, {0, -420}, {400, 44}), "txt_loading", 30,
                              {1, 1, 1, 0.85f});

    // Anchored to the middle of the lower edge, so it stays 40 above it on any screen height.
    GameObject* version = UiBuild::Placed("VersionText", canvas, {0, 40}, {680, 36}, {0.5f, 0.0f});
    engine::Text* versionText = UiBuild::AddText(version, "", 22, {1, 1, 1, 0.6f});

    // The consent screen opens above everything else of the scene.
    GameObject* popupParent = UiBuild::Stretched("CanvasParent", canvas);

    GameObject* managerGo = GameObject::Create("GameInitSceneManager");
    auto* manager = managerGo->AddComponent<GameInitSceneManager>();
    // Both links must be set before the boot routine starts on the first frame.
    manager->CanvasParent = popupParent->transform();
    manager->VersionText = versionText;
}

GameObject* BuildGameStartRoot(engine::Transform* pParent) {
    GameObject* root = GameObject::Create(ZelGameStartRoot::TemplatePath, pParent);
    // Only the path is stored here; the service object itself isn't created by this builder.
    root->AddComponent<ZelGameStartRoot>()->ServiceObjectTemplate = ServiceObjectTemplatePath;
    return root;
}

}  // namespace

// Must run before the start scene is loaded, because the boot routine creates its root object from
// the template registered here.
void RegisterStartScene() {
    engine::World::Get().RegisterScene(StartSceneIndex, BuildStartScene);
    engine::Resources::RegisterTemplate(ZelGameStartRoot::TemplatePath, BuildGameStartRoot);
    RegisterServiceObjectTemplate();
}
