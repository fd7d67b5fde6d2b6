#pragma once
#include <string>

#include "app/IBackEventLister.h"
#include "app/ZelAction.h"
#include "engine/core/Component.h"
#include "engine/core/Ease.h"
#include "engine/core/Object.h"

namespace engine {
class CanvasGroup;
}

// Phases of a popup's life. Close requests are accepted only while Shown; in Showing and
// Hiding the back key is swallowed without effect.
enum class ZelPopupState { Created, Showing, Shown, Hiding, Destroyed };

// Base of every modal screen: a copy of a template laid over the game, animated in on its
// first frame, closed by its own buttons, the "BaseClosePop" broadcast, the back key or code,
// animated out and destroyed. Subclasses extend the Process steps: ProcessStart and
// ProcessShowFinished call the base first, ClosePopup detaches the subclass's own listeners
// and then calls the base, DestroyPopup delivers the popup's result and then calls the base.
//
// Templates build the popup's root inactive, add the component, set its fields and then
// activate the root, because the animation settings are read when the component wakes.
class ZelPopupBase : public engine::Component, public IBackEventLister {
public:
    // Raised with this popup when its object is destroyed; starts with one do-nothing handler.
    ZelAction<ZelPopupBase*> popupCloseEvent{ZelActionInit::NoOp};
    // Sent with popupShowedEvent and popupClosedEvent.
    std::string popupKey;
    // Full-screen dimming background; its object carries the background image.
    engine::Weak<engine::CanvasGroup> bgCanvas;
    // The content panel that fades and scales.
    engine::Weak<engine::CanvasGroup> scaleParent;
    bool useAlpha = true;
    float alphaTime = 0.3f;
    engine::Ease alphaShowType = engine::Ease::OutQuad;
    engine::Ease alphaHideType = engine::Ease::OutQuad;
    bool useScale = true;
    float scaleTime = 0.3f;
    engine::Ease scaleShowType = engine::Ease::OutBack;
    engine::Ease scaleHideType = engine::Ease::InBack;
    // Length of the show phase and of the hide phase in seconds; raised at creation to cover
    // the enabled fade and scale.
    float animTime = 0;
    // True only while the popup is fully shown and not yet closing; every close request tests it.
    bool handleBackEvent = false;

    // The phase the popup is in.
    ZelPopupState State() const { return m_State; }

protected:
    // Creation step: attaches OnBtnClickEvent to the button-name broadcast.
    virtual void ProcessAwake();

public:
    // First-frame step: starts the show animation and schedules ProcessShowFinished after animTime.
    virtual void ProcessStart();
    // End of the show animation: the popup accepts close requests and its content takes touches.
    virtual void ProcessShowFinished();
    // Starts closing when shown: hide animation, then DestroyPopup after animTime; ignored otherwise.
    virtual void ClosePopup();
    // Close request from code; acts only while shown, exactly as ClosePopup.
    virtual void ForceClosePopup();
    // End of the hide animation: releases assets, requests the object's destruction and raises
    // popupClosedEvent. Runs once.
    virtual void DestroyPopup();
    // Background on at once; content fades and scales in as configured.
    virtual void ShowPopAnim();
    // Background off at once; content fades and scales out as configured.
    virtual void HidePopAnim();
    // Hook for releasing what the popup loaded; empty here.
    virtual void CleanAssets();
    // Handler of removeClosedEvent: closes the popup when it is shown.
    virtual void RemovePopupEvent();
    // Entry for the popup's own buttons, with the button's fixed name; ignored here.
    virtual void ClickChildBtn(const std::string& pName);

protected:
    // Handler of the button-name broadcast: "BaseClosePop" closes the popup; other names are ignored.
    virtual void OnBtnClickEvent(const std::string& pBtnName);

public:
    // Closes the popup when shown; answers true in every case, so a popup that is still
    // animating swallows the key.
    bool ProcessBackKeyEvent() override;

protected:
    // Detaches the popup from the hubs and the back-key service and reports its destruction;
    // a subclass that overrides it calls the base last.
    void OnDestroy() override;

private:
    void Awake() final;
    void Start() final;

    ZelPopupState m_State = ZelPopupState::Created;
};
