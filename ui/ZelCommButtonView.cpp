/*
 * Gives a button its pressed look and turns pointer clicks and clicks requested by name into one
 * guarded report. Awake and OnDestroy are final and forward to ProcessAwake and ProcessDestroy,
 * which derived buttons override instead. Both click sources meet in OnButtonClick, where the
 * switches and the cool-down are checked, while press and release share ShowPressed.
 */
#include "ui/ZelCommButtonView.h"

#include "app/ZelEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "media/ZelSoundManager.h"

namespace {
constexpr const char* kDefaultClickSound = "_Sounds/click_001";
constexpr float kPressTweenSeconds = 0.1f;
}  // namespace

void ZelCommButtonView::Awake() { ProcessAwake(); }

ZelSoundManager* ZelCommButtonView::soundManager() { return ZelSoundManager::Instance; }

void ZelCommButtonView::OnDestroy() { ProcessDestroy(); }

void ZelCommButtonView::ProcessAwake() {
    // Unless IsOverrideAudio is already set at this point, a custom audioName is replaced by the
    // default.
    if (!IsOverrideAudio) audioName = kDefaultClickSound;
    // The released look is captured before any press can change it; ShowPressed goes back to these
    // values.
    recordScale = transform()->localScale();
    if (auto* image = gameObject()->GetComponent<engine::Image>()) recorImage = image->sprite();
    if (auto* raw = gameObject()->GetComponent<engine::RawImage>()) recordTex = raw->texture();
    ZelEvents::handleUiButtonEvent.Add<&ZelCommButtonView::HandleButtonClickEvent>(this);
}

void ZelCommButtonView::ProcessDestroy() {
    ZelEvents::handleUiButtonEvent.Remove<&ZelCommButtonView::HandleButtonClickEvent>(this);
}

void ZelCommButtonView::OnPointerDown(engine::PointerEventData& pData) {
    if (!ZelEvents::enableUiTouch) return;
    ShowPressed(true, pData);
}

void ZelCommButtonView::OnPointerUp(engine::PointerEventData& pData) {
    if (!ZelEvents::enableUiTouch) return;
    ShowPressed(false, pData);
}

void ZelCommButtonView::ShowPressed(bool pDown, engine::PointerEventData& pData) {
    if (handleScale) {
        // Only the latest feedback tween drives the scale, so a quick release wins over the press.
        m_ScaleTween.Kill();
        m_ScaleTween = engine::Tweens::Scale(transform(), pDown ? toScale : recordScale, kPressTweenSeconds);
    }
    if (handleImage) {
        const engine::SpriteHandle& sprite = pDown ? toImage : recorImage;
        // An Image takes precedence, and the raw image is tried only when there is none. A missing
        // sprite leaves the current picture in place.
        if (auto* image = gameObject()->GetComponent<engine::Image>()) {
            if (sprite) image->SetSprite(sprite);
        } else if (auto* raw = gameObject()->GetComponent<engine::RawImage>()) {
            if (pDown && toImage)
                raw->SetTexture(toImage->Texture, toImage->TextureSize);
            else if (!pDown && !recordTex.empty())
                raw->SetTexture(recordTex, raw->textureSize());
        }
    }
    if (handleNameSignal && ZelEvents::uiButtonPressEvent.HasHandlers())
        ZelEvents::uiButtonPressEvent.Invoke(buttonName, pDown);
    OnBtnPressEvent(pDown, pData);
}

void ZelCommButtonView::OnPointerClick(engine::PointerEventData& pData) {
    // The click sounds before any check: a press in the cool-down is still heard.
    if (handleAudio)
        if (ZelSoundManager* sound = soundManager()) sound->PlaySound(audioName, SoundLayer::Main, false, nullptr, 1.0f, 0.0f);
    OnButtonClick();
}

void ZelCommButtonView::OnButtonClick() {
    if (!handleButtonClick || !ZelEvents::enableUiTouch) return;
    const float now = static_cast<float>(engine::Time::time());
    if (ClickTimer > now) return;
    // The timer is set before the reports go out, so an action that clicks this same button again
    // by name is turned away while ClickCoolDown is positive. With 0.1 s, a click accepted at 5.0
    // blocks one at 5.05 and lets one at 5.2 through.
    ClickTimer = now + ClickCoolDown;
    if (handleEvent)
        for (const auto& action : targetEvent)
            if (action) action();
    if (handleNameSignal) ZelEvents::uiButtonClickEvent.Invoke(buttonName);
    if (OnClickAc) OnClickAc();
    OnBtnClickEvent();
}

void ZelCommButtonView::HandleButtonClickEvent(const std::string& pName) {
    // The empty check keeps a request without a name from clicking every button whose buttonName
    // was left empty.
    if (!pName.empty() && pName == buttonName) OnButtonClick();
}

void ZelCommButtonView::OnBtnClickEvent() {}

void ZelCommButtonView::OnBtnPressEvent(bool pDown, engine::PointerEventData& pData) {}
