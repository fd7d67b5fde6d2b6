#include "ui/ZelDebugTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"
#include "ui/ZelCrashButton.h"
#include "ui/ZelDebugBtn.h"
#include "ui/ZelGodButton.h"
#include "ui/ZelResetButton.h"
#include "ui/ZelVersionText.h"
#include "ui/ZelVersionView.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

constexpr const char* kLevelSelectPath = "GameStartPopup";
// Dark and translucent: the developer aids stand apart from the game's own buttons.
constexpr Color kDebugColor{0.2f, 0.2f, 0.2f, 0.7f};
constexpr Color kIconDark{0.22f, 0.22f, 0.24f, 1.0f};
constexpr Vector2 kBottomCentre{0.5f, 0.0f};
constexpr Vector2 kTopCentre{0.5f, 1.0f};
// Height of the top bar's middle, where the coin counter sits.
constexpr float kBarY = 72.0f;
// The row below the board, between the level select and the skip button in the corners.
constexpr float kRowY = 62.0f;
constexpr float kRoundSize = 64.0f;
constexpr float kRoundGap = 76.0f;
// The row's middle: halfway between the level select's right edge (220) and the skip
// button's left edge (470) on the 720-unit wide layout.
constexpr float kRowX = -15.0f;

GameObject* AddShape(engine::Transform* pParent, const std::string& pName, const std::string& pQuery, Vector2 pPosition,
                     Vector2 pSize, Color pColor) {
    GameObject* go = UiBuild::Placed(pName, pParent, pPosition, pSize);
    UiBuild::AddImage(go, UiPalette::Sdf(pQuery, pSize), pColor);
    return go;
}

// A dark round button of the debug row; the caller draws its icon and adds the button.
GameObject* RoundBase(engine::Transform* pHud, const std::string& pName, float pX) {
    GameObject* button = UiBuild::Placed(pName, pHud, {kRowX + pX, kRowY}, {kRoundSize, kRoundSize}, kBottomCentre);
    UiBuild::AddImage(button,
                      UiPalette::Sdf("circle?outline=4&oc=ffffff&shadow=6&sy=-4&grad=0.2&gloss=0.3",
                                     {kRoundSize, kRoundSize}),
                      kDebugColor, true);
    return button;
}

// A waste bin: everything stored goes.
void BuildBinIcon(engine::Transform* pButton) {
    AddShape(pButton, "Handle", "roundrect?r=2", {0, 13}, {11, 5}, UiPalette::Label);
    AddShape(pButton, "Lid", "roundrect?r=2", {0, 9}, {30, 5}, UiPalette::Label);
    AddShape(pButton, "Body", "roundrect?r=4", {0, -6}, {23, 25}, UiPalette::Label);
    for (int i = -1; i <= 1; ++i)
        AddShape(pButton, "Stripe" + std::to_string(i + 1), "roundrect?r=1", {7.0f * i, -6}, {3, 16}, kIconDark);
}

// A warning sign.
void BuildWarningIcon(engine::Transform* pButton) {
    AddShape(pButton, "Sign", "triangle?rot=90", {0, 2}, {40, 37}, UiPalette::Reward);
    AddShape(pButton, "Bar", "roundrect?r=2", {0, 0}, {5, 12}, kIconDark);
    AddShape(pButton, "Dot", "circle", {0, -10}, {6, 6}, kIconDark);
}

GameObject* BuildLevelSelect(engine::Transform* pHud) {
    const Vector2 size{190.0f, 76.0f};
    GameObject* button = UiBuild::Placed("DebugSelectBtn", pHud, {125.0f, kRowY}, size, {0.0f, 0.0f});
    UiBuild::AddImage(button, UiPalette::ButtonSprite(), kDebugColor, true, engine::ImageType::Sliced);
    GameObject* label = UiBuild::Placed("Label", button->transform(), {0, 0}, {size.x - 40, size.y});
    UiBuild::AddLocalizedText(label, "txt_btn_debug", 32, UiPalette::Label);
    button->AddComponent<ZelDebugBtn>()->buttonName = "DebugSelectBtn";
    return button;
}

GameObject* BuildWipe(engine::Transform* pHud) {
    GameObject* button = RoundBase(pHud, "DebugResetBtn", -kRoundGap);
    BuildBinIcon(button->transform());
    button->AddComponent<ZelResetButton>()->buttonName = "DebugResetBtn";
    return button;
}

GameObject* BuildStoreRefresh(engine::Transform* pHud) {
    GameObject* button = RoundBase(pHud, "DebugGodBtn", 0.0f);
    GameObject* coin = UiBuild::Placed("Coin", button->transform(), {0, 0}, {38, 38});
    UiBuild::AddImage(coin, UiPalette::CoinSprite(), UiPalette::Coin);
    button->AddComponent<ZelGodButton>()->buttonName = "DebugGodBtn";
    return button;
}

GameObject* BuildCrashTest(engine::Transform* pHud) {
    GameObject* button = RoundBase(pHud, "DebugCrashBtn", kRoundGap);
    BuildWarningIcon(button->transform());
    // The countdown runs on a band across the screen above the row, shown once it starts.
    GameObject* band =
        UiBuild::Placed("CrashCountdown", button->transform(), {-kRowX - kRoundGap, 80.0f}, {700.0f, 56.0f});
    UiBuild::AddImage(band, UiPalette::PillSprite(), UiPalette::Overlay, false, engine::ImageType::Sliced);
    GameObject* text = UiBuild::Stretched("Text", band->transform());
    UiBuild::AddText(text, "", 25, UiPalette::Label);
    band->SetActive(false);
    button->AddComponent<ZelCrashButton>()->buttonName = "DebugCrashBtn";
    return button;
}

void BuildVersionDisplays(engine::Transform* pHud) {
    // An invisible area over the top bar's middle (the coin counter, which takes no touches);
    // after its taps the version line shows just below the bar.
    GameObject* view = UiBuild::Placed("VersionView", pHud, {0.0f, -kBarY}, {236.0f, 64.0f}, kTopCentre);
    UiBuild::AddImage(view, nullptr, Color::Clear(), true);
    GameObject* line = UiBuild::Placed("Text", view->transform(), {0.0f, -56.0f}, {660.0f, 30.0f});
    UiBuild::AddText(line, "", 22, {1.0f, 1.0f, 1.0f, 0.9f});
    auto* viewButton = view->AddComponent<ZelVersionView>();
    viewButton->buttonName = "VersionView";
    viewButton->handleScale = false;
    viewButton->handleAudio = false;

    // Under the top bar's right-hand button.
    GameObject* label = UiBuild::Placed("VersionText", pHud, {-22.0f, -126.0f}, {200.0f, 26.0f}, {1.0f, 1.0f});
    label->rectTransform()->SetPivot({1.0f, 1.0f});
    UiBuild::AddText(label, "", 20, {1.0f, 1.0f, 1.0f, 0.7f}, engine::TextAnchor::UpperRight);
    label->AddComponent<ZelVersionText>();
}

}  // namespace

void RegisterDebugTemplates() {
    if (!engine::Resources::HasTemplate(kLevelSelectPath)) return;
    engine::Resources::RegisterTemplate(ZelDebugBtn::PopupPath, [](engine::Transform* pParent) {
        return engine::Resources::Instantiate(kLevelSelectPath, pParent);
    });
}

ZelDebugTools BuildDebugTools(engine::Transform* pHud) {
    ZelDebugTools tools;
    tools.levelSelect = BuildLevelSelect(pHud);
    tools.row = {BuildWipe(pHud), BuildStoreRefresh(pHud), BuildCrashTest(pHud)};
    BuildVersionDisplays(pHud);
    return tools;
}
