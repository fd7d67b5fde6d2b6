#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace device {

// A tappable element of a simulator screen: a click runs its action on the main thread;
// the press dips the element slightly, as a phone's system buttons do.
class DeviceButton : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler {
public:
    // Run once per click; a button whose screen has gone does nothing.
    std::function<void()> OnClick;

    void OnPointerDown(engine::PointerEventData& pData) override;
    void OnPointerUp(engine::PointerEventData& pData) override;
    void OnPointerClick(engine::PointerEventData& pData) override;
};

}  // namespace device
