#include "device/DeviceButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace device {

void DeviceButton::OnPointerDown(engine::PointerEventData&) { transform()->SetLocalScale({0.96f, 0.96f, 1.0f}); }

void DeviceButton::OnPointerUp(engine::PointerEventData&) { transform()->SetLocalScale({1.0f, 1.0f, 1.0f}); }

void DeviceButton::OnPointerClick(engine::PointerEventData&) {
    if (gameObject()->IsDestroyRequested() || !OnClick) return;
    // A copy: the action may close the screen this button lives on.
    auto action = OnClick;
    action();
}

}  // namespace device
