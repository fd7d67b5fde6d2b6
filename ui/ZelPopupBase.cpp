/*
 * Runs a popup through its phases. Waking settles the animation length and subscribes to button
 * names; the first frame announces the popup and starts the show animation, and a delayed call
 * then opens it to close requests. Closing mirrors this with a hide animation and a second delayed
 * call that destroys the object. m_State and handleBackEvent guard the steps, so early or repeated
 * requests fall through, and OnDestroy undoes the subscriptions.
 */
#include "ui/ZelPopupBase.h"

#include <algorithm>

#include "app/ZelBackEventService.h"
#include "app/ZelEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace {
// Dimming of the background behind every popup: black at 230 of 255.
constexpr engine::Color kBackgroundColor{0, 0, 0, 230.0f / 255.0f};
}  // namespace

void ZelPopupBase::Awake() {
    // animTime is only ever raised here: from 0, with both effects at 0.3, it becomes 0.3, while a
    // longer preset value is kept and stretches both phases.
    if (useAlpha) animTime = std::max(animTime, alphaTime);
    if (useScale) animTime = std::max(animTime, scaleTime);
    if (engine::CanvasGroup* bg = bgCanvas.Get())
        if (auto* image = bg->gameObject()->GetComponent<engine::Image>()) image->SetColor(kBackgroundColor);
    ProcessAwake();
}

void ZelPopupBase::ProcessAwake() {
    ZelEvents::uiButtonClickEvent.Add<&ZelPopupBase::OnBtnClickEvent>(this);
}

void ZelPopupBase::Start() {
    ZelEvents::popupShowedEvent.Invoke(popupKey);
    if (auto* rect = gameObject()->rectTransform()) rect->SetOffsets({0, 0}, {0, 0});
    if (ZelBackEventService::Instance) ZelBackEventService::Instance->AddListener(this);
    ZelEvents::removeClosedEvent.Add<&ZelPopupBase::RemovePopupEvent>(this);
    m_State = ZelPopupState::Showing;
    ProcessStart();
}

void ZelPopupBase::ProcessStart() {
    ShowPopAnim();
    // Bound to this popup, so it is dropped if the popup goes first.
    engine::Tweens::DelayedCall(this, animTime, [this] { ProcessShowFinished(); });
}

void ZelPopupBase::ProcessShowFinished() {
    // The delayed call may arrive after the phase has moved on, for instance when DestroyPopup was
    // called during the show animation; it must not open the popup to close requests again.
    if (m_State != ZelPopupState::Showing) return;
    m_State = ZelPopupState::Shown;
    handleBackEvent = true;
    if (engine::CanvasGroup* content = scaleParent.Get()) content->SetBlocksRaycasts(true);
}

void ZelPopupBase::ClosePopup() {
    if (!handleBackEvent) return;
    // Cleared before the animation starts, so a second request during the hide phase returns above
    // and cannot schedule another DestroyPopup.
    handleBackEvent = false;
    m_State = ZelPopupState::Hiding;
    // The content stops taking touches while it animates out, as it did while animating in.
    if (engine::CanvasGroup* content = scaleParent.Get()) content->SetBlocksRaycasts(false);
    HidePopAnim();
    engine::Tweens::DelayedCall(this, animTime, [this] { DestroyPopup(); });
}

void ZelPopupBase::ForceClosePopup() {
    // Tested before the virtual call, so an override of ClosePopup does not run at all for a
    // request made while the popup cannot close.
    if (!handleBackEvent) return;
    ClosePopup();
}

void ZelPopupBase::DestroyPopup() {
    // A direct call and the delayed one from ClosePopup can both get here; the state lets only the
    // first release assets and raise popupClosedEvent.
    if (m_State == ZelPopupState::Destroyed) return;
    m_State = ZelPopupState::Destroyed;
    handleBackEvent = false;
    CleanAssets();
    engine::Object::Destroy(gameObject());
    ZelEvents::popupClosedEvent.Invoke(popupKey);
}

void ZelPopupBase::ShowPopAnim() {
    if (engine::CanvasGroup* bg = bgCanvas.Get()) bg->SetAlpha(1);
    engine::CanvasGroup* content = scaleParent.Get();
    if (!content) return;
    if (useAlpha) {
        content->SetAlpha(0);
        engine::Tweens::Alpha(content, 1, alphaTime).SetEase(alphaShowType);
    }
    if (useScale) {
        content->transform()->SetLocalScale({0, 0, 0});
        engine::Tweens::Scale(content->transform(), {1, 1, 1}, scaleTime).SetEase(scaleShowType);
    }
}

void ZelPopupBase::HidePopAnim() {
    if (engine::CanvasGroup* bg = bgCanvas.Get()) bg->SetAlpha(0);
    engine::CanvasGroup* content = scaleParent.Get();
    if (!content) return;
    if (useAlpha) engine::Tweens::Alpha(content, 0, alphaTime).SetEase(alphaHideType);
    if (useScale) engine::Tweens::Scale(content->transform(), {0, 0, 0}, scaleTime).SetEase(scaleHideType);
}

void ZelPopupBase::CleanAssets() {}

void ZelPopupBase::RemovePopupEvent() { ClosePopup(); }

void ZelPopupBase::ClickChildBtn(const std::string& pName) {}

void ZelPopupBase::OnBtnClickEvent(const std::string& pBtnName) {
    if (pBtnName == "BaseClosePop") ClosePopup();
}

bool ZelPopupBase::ProcessBackKeyEvent() {
    if (handleBackEvent) ClosePopup();
    return true;
}

void ZelPopupBase::OnDestroy() {
    // Also covers an object destroyed without DestroyPopup: the state is already final when the
    // handlers of popupCloseEvent run.
    m_State = ZelPopupState::Destroyed;
    handleBackEvent = false;
    popupCloseEvent.Invoke(this);
    if (ZelBackEventService::Instance) ZelBackEventService::Instance->RemoveListener(this);
    ZelEvents::uiButtonClickEvent.Remove<&ZelPopupBase::OnBtnClickEvent>(this);
    ZelEvents::removeClosedEvent.Remove<&ZelPopupBase::RemovePopupEvent>(this);
}
