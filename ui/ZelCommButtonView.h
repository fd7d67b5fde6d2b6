#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Tween.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Sprite.h"

class GameData;
class ZelSoundManager;

// The common button: press feedback (scale tween and image swap), click cool-down and four
// ways of reporting an accepted click, always in this order: the configured actions
// (targetEvent), the name broadcast (ZelEvents::uiButtonClickEvent), OnClickAc, and the
// overridable OnBtnClickEvent. Popups rely on that order: a button can first hand its choice
// to the popup and then close it through the broadcast in the same press.
//
// While ZelEvents::enableUiTouch is false the button ignores presses, releases and clicks.
// Any code can click every button of a name by raising ZelEvents::handleUiButtonEvent.
//
// Templates set the fields after AddComponent; the look taken at creation (scale, sprite,
// texture) is read when the component wakes, so build the element's look first.
class ZelCommButtonView : public engine::Component,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IPointerClickHandler {
public:
    // Called on every accepted click.
    std::function<void()> OnClickAc;
    // False turns every click report off.
    bool handleButtonClick = true;
    // Run targetEvent on an accepted click.
    bool handleEvent = false;
    // Actions set by the template, run in order (e.g. a popup's ClickChildBtn with a fixed name).
    std::vector<std::function<void()>> targetEvent;
    // Broadcast buttonName on press, release and click.
    bool handleNameSignal = true;
    // The name broadcast and matched by listeners.
    std::string buttonName;
    // Scale feedback on press and release.
    bool handleScale = true;
    // Scale while pressed.
    engine::Vector3 toScale{1.1f, 1.1f, 1.1f};
    // Scale when released; taken at creation from the element's own scale.
    engine::Vector3 recordScale{1, 1, 1};
    // Image swap on press and release.
    bool handleImage = false;
    // Sprite while pressed (a raw image gets its texture).
    engine::SpriteHandle toImage;
    // Sprite when released; taken at creation from the element's image.
    engine::SpriteHandle recorImage;
    // Play the click sound.
    bool handleAudio = true;
    // Keep audioName as set by the template instead of the default click.
    bool IsOverrideAudio = false;
    // Sound resource path of the click.
    std::string audioName = "_Sounds/click_001";
    // Minimum game time in seconds between accepted clicks.
    float ClickCoolDown = 0.1f;
    // Earliest game time of the next accepted click.
    float ClickTimer = 0;
    // Texture when released; taken at creation from the element's raw image.
    std::string recordTex;

    // Press: scale to toScale, pressed image, press broadcast (true), OnBtnPressEvent(true).
    void OnPointerDown(engine::PointerEventData& pData) override;
    // Release: scale back to recordScale, released image, press broadcast (false), OnBtnPressEvent(false).
    void OnPointerUp(engine::PointerEventData& pData) override;
    // Click: OnButtonClick (the pointer handler; code clicks by name through HandleButtonClickEvent).
    void OnPointerClick(engine::PointerEventData& pData) override;

    // Accepts the click unless reporting or touch is off or the cool-down runs, then reports it.
    virtual void OnButtonClick();
    // Handler of handleUiButtonEvent: a non-empty pName equal to buttonName clicks the button (no sound).
    virtual void HandleButtonClickEvent(const std::string& pName);
    // Last step of an accepted click; empty here, the extension point of derived buttons.
    virtual void OnBtnClickEvent();
    // Last step of a press (pDown true) or release (false); empty here.
    virtual void OnBtnPressEvent(bool pDown, engine::PointerEventData& pData);

    // The live sound manager, or null.
    static ZelSoundManager* soundManager();
    // The player progress store. A template, so this framework header needs only the name:
    // the store is looked up where a game button calls it.
    template <class T = GameData>
    T& gameData() const { return T::Instance(); }

protected:
    // Creation step: records the released look and attaches HandleButtonClickEvent.
    virtual void ProcessAwake();
    // Destruction step: detaches HandleButtonClickEvent. Overrides call the base last.
    virtual void ProcessDestroy();

private:
    void Awake() final;
    void OnDestroy() final;
    // Scale tween, image swap and press broadcast shared by press and release.
    void ShowPressed(bool pDown, engine::PointerEventData& pData);

    engine::Tween m_ScaleTween;
};
