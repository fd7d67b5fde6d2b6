#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

// Delivers pointer events to UI elements. While it is enabled, the input phase of every frame
// (before any first-frame or per-frame step) reads the pointer from Input and sends:
// - at a press: pointer down to the nearest down handler at or above the topmost hit graphic
//   (the press object; when there is none, the nearest click handler becomes it), then
//   initialize-potential-drag to the nearest drag handler (the drag object);
// - on moves while pressed: once the pointer is pixelDragThreshold pixels from the press,
//   begin drag and then drag on every move to the drag object; if the press object is a
//   different one, it gets pointer up at that moment and the press yields no click;
// - at the release: pointer up to the press object, click when the nearest click handler
//   at or above the hit graphic under the pointer is the press object and no drag began,
//   then end drag to the drag object if a drag began.
// Every enabled handler component on the chosen object gets the event. Switched off (or
// inactive), no UI element gets any pointer event; a press under way is dropped, and a
// button still held when it comes back on is ignored until released. Hits are ordered by
// canvas sorting order (higher first), then by drawing order: hierarchy order, so later
// roots, later siblings and children come first.
class EventSystem : public Component {
public:
    // The enabled event system (the first one enabled when there are several); when none is
    // enabled, the oldest one still existing, so that it can be switched back on; else null.
    static EventSystem* current();

    // Pixels the pointer must move from the press before a drag begins.
    int pixelDragThreshold() const { return m_DragThreshold; }
    void SetPixelDragThreshold(int pPixels);
    // The pointer as last delivered.
    const PointerEventData& pointerData() const { return m_Data; }
    // True while enabled and some touchable UI element is under the pointer.
    bool IsPointerOverGameObject() const;
    // Touchable UI elements under a screen point (pixels, origin top-left), topmost first.
    static std::vector<RaycastResult> RaycastAll(Vector2 pScreenPoint);

    // One step of pointer processing; the input phase runs it every frame.
    void Process();

    // The nearest object at or above pStart with an enabled component handling H, or null.
    template <class H>
    static GameObject* GetEventHandler(GameObject* pStart) {
        for (GameObject* g = pStart; g; g = g->Parent())
            if (HasHandler<H>(g)) return g;
        return nullptr;
    }
    // Whether pObject has an enabled component handling H.
    template <class H>
    static bool HasHandler(const GameObject* pObject) {
        for (auto& c : pObject->components())
            if (!c->IsDestroyRequested() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
        return false;
    }
    // Calls pMethod on every enabled component of pTarget handling H; false when there is none.
    // A handler destroyed or disabled by an earlier one is skipped.
    template <class H>
    static bool Execute(GameObject* pTarget, PointerEventData& pData, void (H::*pMethod)(PointerEventData&)) {
        if (!pTarget) return false;
        std::vector<std::pair<Weak<Component>, H*>> targets;
        for (auto& c : pTarget->components())
            if (!c->IsDestroyRequested() && c->isActiveAndEnabled())
                if (H* h = dynamic_cast<H*>(c.get())) targets.emplace_back(Weak<Component>(c.get()), h);
        for (auto& [weak, handler] : targets) {
            Component* c = weak.Get();
            if (!c || c->IsDestroyRequested() || !c->isActiveAndEnabled()) continue;
            pData.Reset();
            (handler->*pMethod)(pData);
        }
        return !targets.empty();
    }
    // Execute on the nearest object at or above pStart that handles H; returns that object.
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* pStart, PointerEventData& pData,
                                        void (H::*pMethod)(PointerEventData&)) {
        GameObject* target = GetEventHandler<H>(pStart);
        if (target) Execute<H>(target, pData, pMethod);
        return target;
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Press(Vector2 pPosition);
    void Move(Vector2 pPosition);
    void Release(Vector2 pPosition);
    void DropPress();
    bool StillOn() const;

    PointerEventData m_Data;
    int m_DragThreshold = 10;
    int m_Hook = 0;
    bool m_Pressed = false;
    bool m_HavePosition = false;
    Vector2 m_LastPosition{0, 0};
    Weak<GameObject> m_LastPress;
};

}  // namespace engine
