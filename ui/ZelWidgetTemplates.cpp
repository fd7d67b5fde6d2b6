#include "ui/ZelWidgetTemplates.h"

#include <memory>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/ComFlyIconTool.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"
#include "ui/ZelTipMessage.h"

using engine::AnimatedProperty;
using engine::AnimationClip;
using engine::CurveInterpolation;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// The toast draws above the game and above popups, which sort at 100.
constexpr int kToastSortingOrder = 300;
// The toast sits in the lower third of the screen.
constexpr Vector2 kToastPosition{0, -300};
constexpr Vector2 kToastSize{600, 88};
constexpr int kToastFontSize = 32;
constexpr float kToastTextPadding = 32;
// Fade and pop in, hold long enough to read a line, fade out.
constexpr float kToastInSeconds = 0.2f;
constexpr float kToastOutStart = 1.6f;
constexpr float kToastLength = 1.9f;

constexpr Vector2 kCoinSize{64, 64};
constexpr float kCoinRingFraction = 0.62f;

// "play" pops the line in, holds it and fades it out, then hands over to "end", which the
// toast waits for to remove itself.
void AddToastStates(engine::Animator& pAnimator) {
    auto play = std::make_shared<AnimationClip>("play", kToastLength);
    play->AddCurve("Tip", AnimatedProperty::CanvasGroupAlpha,
                   {{0, 0.0f}, {kToastInSeconds, 1.0f}, {kToastOutStart, 1.0f}, {kToastLength, 0.0f}});
    play->AddCurve("Tip", AnimatedProperty::LocalScale,
                   {{0, Vector3(0.8f)}, {kToastInSeconds * 0.7f, Vector3(1.05f)}, {kToastInSeconds, Vector3(1.0f)}},
                   CurveInterpolation::Smooth);
    auto end = std::make_shared<AnimationClip>("end", 0.1f);
    end->AddCurve("Tip", AnimatedProperty::CanvasGroupAlpha, {{0, 0.0f}});
    pAnimator.AddState("play", play, "end");
    pAnimator.AddState("end", end);
}

GameObject* BuildTipMessage(engine::Transform* pParent) {
    GameObject* root = UiBuild::Stretched(ZelTipMessage::TemplatePath, pParent);
    root->SetActive(false);
    UiBuild::AddScaledCanvas(root, kToastSortingOrder);

    // The toast never takes touches: what lies under it keeps working.
    GameObject* tip = UiBuild::Placed("Tip", root->transform(), kToastPosition, kToastSize);
    auto* group = tip->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(0);
    group->SetBlocksRaycasts(false);
    UiBuild::AddImage(tip, UiPalette::PillSprite(), UiPalette::Overlay, false, engine::ImageType::Sliced);

    GameObject* label = UiBuild::Stretched("Text", tip->transform());
    label->rectTransform()->SetOffsets({kToastTextPadding, 0}, {-kToastTextPadding, 0});
    engine::Text* text = UiBuild::AddText(label, "", kToastFontSize, UiPalette::Label);

    auto* animator = root->AddComponent<engine::Animator>();
    AddToastStates(*animator);
    auto* toast = root->AddComponent<ZelTipMessage>();
    toast->TipText = text;
    toast->TipAnimator = animator;
    root->SetActive(true);
    return root;
}

GameObject* BuildFlyIcon(engine::Transform* pParent) {
    GameObject* root = UiBuild::Placed(ComFlyIconTool::TemplatePath, pParent, {0, 0}, kCoinSize);
    UiBuild::AddImage(root, UiPalette::CoinSprite(), UiPalette::Coin);
    GameObject* ring = UiBuild::Placed("Ring", root->transform(), {0, 0}, kCoinSize * kCoinRingFraction);
    UiBuild::AddImage(ring, UiPalette::Sdf("ring?w=5", {64, 64}), UiPalette::CoinRim);
    root->AddComponent<ComFlyIconTool>();
    return root;
}

}  // namespace

void RegisterWidgetTemplates() {
    engine::Resources::RegisterTemplate(ZelTipMessage::TemplatePath, BuildTipMessage);
    engine::Resources::RegisterTemplate(ComFlyIconTool::TemplatePath, BuildFlyIcon);
}
