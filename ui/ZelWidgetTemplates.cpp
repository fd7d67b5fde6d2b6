#include "ui/ZelWidgetTemplates.h"

#include <memory>

#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/CanvasScaler.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "game/GameScene.h"
#include "ui/ComFlyIconTool.h"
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

GameObject* Placed(const std::string& pName, engine::Transform* pParent, Vector2 pPosition, Vector2 pSize) {
    GameObject* go = GameObject::CreateUI(pName, pParent);
    engine::RectTransform* rect = go->rectTransform();
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetAnchoredPosition(pPosition);
    rect->SetSizeDelta(pSize);
    return go;
}

engine::Image* AddImage(GameObject* pObject, engine::SpriteHandle pSprite, engine::Color pColor, bool pSliced) {
    auto* image = pObject->AddComponent<engine::Image>();
    image->SetSprite(std::move(pSprite));
    image->SetType(pSliced ? engine::ImageType::Sliced : engine::ImageType::Simple);
    image->SetColor(pColor);
    image->SetRaycastTarget(false);
    return image;
}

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
    GameObject* root = GameObject::CreateUI(ZelTipMessage::TemplatePath, pParent);
    root->SetActive(false);
    root->rectTransform()->StretchFull();
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(kToastSortingOrder);
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({GameCanvasReferenceWidth, GameCanvasReferenceHeight});
    scaler->SetScreenMatchMode(engine::ScreenMatchMode::MatchWidthOrHeight);
    scaler->SetMatchWidthOrHeight(1.0f);

    // The toast never takes touches: what lies under it keeps working.
    GameObject* tip = Placed("Tip", root->transform(), kToastPosition, kToastSize);
    auto* group = tip->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(0);
    group->SetBlocksRaycasts(false);
    AddImage(tip, UiPalette::PillSprite(), UiPalette::Overlay, true);

    GameObject* label = GameObject::CreateUI("Text", tip->transform());
    label->rectTransform()->StretchFull();
    label->rectTransform()->SetOffsets({kToastTextPadding, 0}, {-kToastTextPadding, 0});
    auto* text = label->AddComponent<engine::Text>();
    text->SetFontSize(kToastFontSize);
    text->SetColor(UiPalette::Label);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    text->SetWrap(false);
    text->SetRaycastTarget(false);

    auto* animator = root->AddComponent<engine::Animator>();
    AddToastStates(*animator);
    auto* toast = root->AddComponent<ZelTipMessage>();
    toast->TipText = text;
    toast->TipAnimator = animator;
    root->SetActive(true);
    return root;
}

GameObject* BuildFlyIcon(engine::Transform* pParent) {
    GameObject* root = Placed(ComFlyIconTool::TemplatePath, pParent, {0, 0}, kCoinSize);
    AddImage(root, UiPalette::CoinSprite(), UiPalette::Coin, false);
    GameObject* ring = Placed("Ring", root->transform(), {0, 0}, kCoinSize * kCoinRingFraction);
    AddImage(ring, UiPalette::Sdf("ring?w=5", {64, 64}), UiPalette::CoinRim, false);
    root->AddComponent<ComFlyIconTool>();
    return root;
}

}  // namespace

void RegisterWidgetTemplates() {
    engine::Resources::RegisterTemplate(ZelTipMessage::TemplatePath, BuildTipMessage);
    engine::Resources::RegisterTemplate(ComFlyIconTool::TemplatePath, BuildFlyIcon);
}
