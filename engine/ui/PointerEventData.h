#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"

namespace engine {

class Graphic;

// Which pointer button an event is about. The touch pointer is always Left.
enum class InputButton { Left, Right, Middle };

// One UI element under a screen point, as the event system's hit test reports it.
struct RaycastResult {
    Weak<GameObject> Object;
    Weak<Graphic> Target;
    // Sorting order of the canvas that decided the order (root or overriding canvas).
    int SortingOrder = 0;
    // Drawing position within that canvas: later means on top.
    int Depth = 0;
    // The screen point tested (pixels, origin top-left).
    Vector2 ScreenPosition{0, 0};

    // The hit object, or null when the result is empty or the object is gone.
    GameObject* gameObject() const { return Object.Get(); }
    bool isValid() const { return Object.Get() != nullptr; }
};

// The state of the pointer as handed to UI event handlers. Screen positions are pixels with
// the origin at the top-left corner, y down (as Input reports them). Object references read
// null once their object is destroyed.
class PointerEventData {
public:
    // Pointer position now.
    Vector2 position() const { return m_Position; }
    void SetPosition(Vector2 p) { m_Position = p; }
    // Movement since the last event of this pointer.
    Vector2 delta() const { return m_Delta; }
    void SetDelta(Vector2 p) { m_Delta = p; }
    // Where the current press began.
    Vector2 pressPosition() const { return m_PressPosition; }
    void SetPressPosition(Vector2 p) { m_PressPosition = p; }
    int pointerId() const { return m_PointerId; }
    void SetPointerId(int p) { m_PointerId = p; }
    InputButton button() const { return m_Button; }
    void SetButton(InputButton p) { m_Button = p; }

    // Presses in quick succession on the same object (1 for a single press).
    int clickCount() const { return m_ClickCount; }
    void SetClickCount(int p) { m_ClickCount = p; }
    // Unscaled time of the last press.
    double clickTime() const { return m_ClickTime; }
    void SetClickTime(double p) { m_ClickTime = p; }
    // A drag has begun for the current press.
    bool dragging() const { return m_Dragging; }
    void SetDragging(bool p) { m_Dragging = p; }
    // A release will count as a click (no drag has begun).
    bool eligibleForClick() const { return m_EligibleForClick; }
    void SetEligibleForClick(bool p) { m_EligibleForClick = p; }
    // Begin the drag only after the pointer moved past the drag threshold.
    bool useDragThreshold() const { return m_UseDragThreshold; }
    void SetUseDragThreshold(bool p) { m_UseDragThreshold = p; }
    bool IsPointerMoving() const { return m_Delta != Vector2(0, 0); }

    // The object that took the press (its down or click handler).
    GameObject* pointerPress() const { return m_PointerPress.Get(); }
    void SetPointerPress(GameObject* p) { m_PointerPress = Weak<GameObject>(p); }
    // The object hit at the press, whether or not it handles anything.
    GameObject* rawPointerPress() const { return m_RawPointerPress.Get(); }
    void SetRawPointerPress(GameObject* p) { m_RawPointerPress = Weak<GameObject>(p); }
    // The object receiving the drag events of the current press.
    GameObject* pointerDrag() const { return m_PointerDrag.Get(); }
    void SetPointerDrag(GameObject* p) { m_PointerDrag = Weak<GameObject>(p); }
    // The topmost object under the pointer at the last hit test.
    GameObject* pointerEnter() const { return m_PointerCurrentRaycast.gameObject(); }

    const RaycastResult& pointerCurrentRaycast() const { return m_PointerCurrentRaycast; }
    void SetPointerCurrentRaycast(const RaycastResult& p) { m_PointerCurrentRaycast = p; }
    const RaycastResult& pointerPressRaycast() const { return m_PointerPressRaycast; }
    void SetPointerPressRaycast(const RaycastResult& p) { m_PointerPressRaycast = p; }

    // A handler may mark the event as used; the flag is cleared before each delivery.
    bool used() const { return m_Used; }
    void Use() { m_Used = true; }
    void Reset() { m_Used = false; }

private:
    Vector2 m_Position{0, 0};
    Vector2 m_Delta{0, 0};
    Vector2 m_PressPosition{0, 0};
    int m_PointerId = 0;
    InputButton m_Button = InputButton::Left;
    int m_ClickCount = 0;
    double m_ClickTime = 0;
    bool m_Dragging = false;
    bool m_EligibleForClick = false;
    bool m_UseDragThreshold = true;
    bool m_Used = false;
    Weak<GameObject> m_PointerPress;
    Weak<GameObject> m_RawPointerPress;
    Weak<GameObject> m_PointerDrag;
    RaycastResult m_PointerCurrentRaycast;
    RaycastResult m_PointerPressRaycast;
};

}  // namespace engine
