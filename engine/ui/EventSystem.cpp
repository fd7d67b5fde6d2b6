/*
 * Finds the UI graphics under the pointer and turns the left mouse button into press, drag and
 * click events for them. The hook added in OnEnable runs Process, which passes each frame to
 * Press, Move or Release. Each of these hit-tests by walking the hierarchy from the roots,
 * numbering graphics in drawing order and sorting the hits topmost first. They share m_Data, which
 * keeps the press and drag objects between frames, and m_Pressed. A handler may disable or destroy
 * the system, so StillOn is asked again before a step goes on after one.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UIUtility.h"

namespace engine {
namespace {

// Presses closer together than this on the same object count as repeated clicks.
constexpr double kMultiClickSeconds = 0.3;

// Systems in the order they awoke, which decides the one current() picks. The references are weak,
// so the list keeps no system alive.
std::vector<Weak<EventSystem>> g_Systems;

// A root canvas or a nested canvas that overrides sorting: the sorting order its graphics
// are hit-tested with. Equal orders fall back to drawing order over the whole hierarchy.
struct SortGroup {
    int order;
};

struct HitWalk {
    Vector2 screen;
    std::vector<SortGroup> groups;
    // The int is an index into groups, not a sorting order.
    std::vector<std::pair<RaycastResult, int>> hits;
    std::vector<const Mask*> masks;
    int depth = 0;
};

template <class T>
T* EnabledComponent(const GameObject* pObject) {
    for (auto& c : pObject->components())
        if (!c->IsDestroyRequested() && c->enabled())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// pGroup is the index of the sort group in force, or -1 while no canvas is above. It and the two
// flags are passed by value, so a change made here reaches the children but not the siblings.
void Walk(GameObject* pObject, HitWalk& pWalk, int pGroup, bool pRaycastable, bool pAllowed) {
    if (!pObject->activeSelf() || pObject->IsDestroyRequested()) return;
    if (Canvas* canvas = EnabledComponent<Canvas>(pObject)) {
        // The outermost canvas decides for everything below it whether it can be hit; a nested
        // canvas's render mode is not asked.
        if (pGroup < 0) {
            canvas->UpdateRootRect();
            pRaycastable = canvas->renderMode() != RenderMode::WorldSpace;
        }
        if (pGroup < 0 || canvas->overrideSorting()) {
            pWalk.groups.push_back({canvas->sortingOrder()});
            pGroup = int(pWalk.groups.size()) - 1;
        }
    }
    // Masks form a stack: those added here clip this object and its descendants, and are cut off
    // again at the end.
    size_t maskCount = pWalk.masks.size();
    // This pass is finished before any graphic is tested, so a group or mask listed after a
    // graphic on the same object still affects it. A group that ignores its parents can allow hits
    // again below one that blocks them.
    for (auto& c : pObject->components()) {
        if (c->IsDestroyRequested() || !c->enabled()) continue;
        if (auto* group = dynamic_cast<CanvasGroup*>(c.get()))
            pAllowed = group->ignoreParentGroups() ? group->blocksRaycasts() : pAllowed && group->blocksRaycasts();
        else if (auto* mask = dynamic_cast<Mask*>(c.get()))
            pWalk.masks.push_back(mask);
    }
    if (pGroup >= 0) {
        RectTransform* rt = pObject->rectTransform();
        for (auto& c : pObject->components()) {
            auto* graphic = dynamic_cast<Graphic*>(c.get());
            if (!graphic || c->IsDestroyRequested() || !c->enabled()) continue;
            // The number is taken before the tests below, so graphics that aren't hit count too
            // and Depth stays the place in drawing order.
            int depth = pWalk.depth++;
            if (!pRaycastable || !pAllowed || !graphic->raycastTarget() || !rt) continue;
            if (!UIUtility::RectangleContainsScreenPoint(rt, pWalk.screen)) continue;
            bool clipped = std::any_of(pWalk.masks.begin(), pWalk.masks.end(),
                                       [&](const Mask* m) { return !m->IsRaycastLocationValid(pWalk.screen); });
            if (clipped || !graphic->Raycast(pWalk.screen)) continue;
            RaycastResult hit;
            hit.Object = Weak<GameObject>(pObject);
            hit.Target = Weak<Graphic>(graphic);
            hit.SortingOrder = pWalk.groups[pGroup].order;
            hit.Depth = depth;
            hit.ScreenPosition = pWalk.screen;
            pWalk.hits.emplace_back(hit, pGroup);
        }
    }
    // Hit testing changes nothing in the hierarchy: the children are walked in place.
    for (Transform* child : pObject->transform()->children()) Walk(child->gameObject(), pWalk, pGroup, pRaycastable, pAllowed);
    pWalk.masks.resize(maskCount);
}

RaycastResult TopHit(Vector2 pScreen) {
    auto hits = EventSystem::RaycastAll(pScreen);
    return hits.empty() ? RaycastResult{} : hits.front();
}

}  // namespace

EventSystem* EventSystem::current() {
    EventSystem* fallback = nullptr;
    for (auto& w : g_Systems) {
        EventSystem* s = w.Get();
        if (!s || s->IsDestroyRequested()) continue;
        if (s->isActiveAndEnabled()) return s;
        if (!fallback) fallback = s;
    }
    return fallback;
}

void EventSystem::SetPixelDragThreshold(int pPixels) {
    // Move compares squared distances, so without this -10 would act like 10.
    if (pPixels < 0) {
        Log::Warning("event system: drag threshold can't be negative, using 0");
        pPixels = 0;
    }
    m_DragThreshold = pPixels;
}

bool EventSystem::IsPointerOverGameObject() const {
    return isActiveAndEnabled() && !RaycastAll(Input::mousePosition()).empty();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 pScreenPoint) {
    HitWalk walk;
    walk.screen = pScreenPoint;
    // Nothing can be hit until a canvas is met, while groups allow hits until one of them says
    // otherwise.
    for (GameObject* root : World::Get().Roots()) Walk(root, walk, -1, false, true);
    // Hits with (order, depth) of (0, 1), (0, 4) and (5, 2) come out as (5, 2), (0, 4), (0, 1).
    std::stable_sort(walk.hits.begin(), walk.hits.end(), [&walk](const auto& a, const auto& b) {
        int orderA = walk.groups[a.second].order;
        int orderB = walk.groups[b.second].order;
        if (orderA != orderB) return orderA > orderB;
        return a.first.Depth > b.first.Depth;
    });
    std::vector<RaycastResult> out;
    out.reserve(walk.hits.size());
    for (auto& h : walk.hits) out.push_back(h.first);
    return out;
}

bool EventSystem::StillOn() const { return !IsDestroyRequested() && isActiveAndEnabled() && current() == this; }

void EventSystem::Process() {
    if (!StillOn()) return;
    Vector2 position = Input::mousePosition();
    // The first step after enabling has no earlier position to compare with, so it reports no
    // movement.
    Vector2 delta = m_HavePosition ? position - m_LastPosition : Vector2(0, 0);
    m_LastPosition = position;
    m_HavePosition = true;
    m_Data.SetPosition(position);
    m_Data.SetDelta(delta);

    if (Input::GetMouseButtonDown(0)) {
        // A release missed while the pointer was outside the window: close that press first.
        if (m_Pressed) Release(position);
        if (!StillOn()) return;
        Press(position);
    } else if (m_Pressed) {
        Move(position);
    }
    // A press and release within one frame still gives both, as this runs right after Press. A
    // button no longer held also ends the press, even without an up event.
    if (StillOn() && m_Pressed && (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0))) Release(position);
}

void EventSystem::Press(Vector2 pPosition) {
    m_Pressed = true;
    m_Data.SetDelta({0, 0});
    m_Data.SetPressPosition(pPosition);
    m_Data.SetButton(InputButton::Left);
    m_Data.SetEligibleForClick(true);
    m_Data.SetDragging(false);
    m_Data.SetUseDragThreshold(true);
    RaycastResult hit = TopHit(pPosition);
    m_Data.SetPointerCurrentRaycast(hit);
    m_Data.SetPointerPressRaycast(hit);
    m_Data.SetPointerPress(nullptr);
    m_Data.SetPointerDrag(nullptr);
    GameObject* target = hit.gameObject();
    m_Data.SetRawPointerPress(target);
    // The press stays under way with no press or drag object, so Move and Release send nothing for
    // it.
    if (!target) return;

    // Repeated clicks are counted before the down handler runs, so it sees the count.
    GameObject* press = GetEventHandler<IPointerDownHandler>(target);
    if (!press) press = GetEventHandler<IPointerClickHandler>(target);
    double now = Time::unscaledTime();
    // Time runs from the previous press, not the first: presses at 1.0, 1.2 and 1.6 seconds count
    // 1, 2, 1.
    bool repeat = press && press == m_LastPress.Get() && now - m_Data.clickTime() < kMultiClickSeconds;
    m_Data.SetClickCount(repeat ? m_Data.clickCount() + 1 : 1);
    m_Data.SetClickTime(now);
    m_LastPress = Weak<GameObject>(press);
    m_Data.SetPointerPress(press);
    if (press) Execute<IPointerDownHandler>(press, m_Data, &IPointerDownHandler::OnPointerDown);
    if (!StillOn()) return;

    // The handler may have changed the scene: look for the drag handler afresh.
    if (!hit.gameObject()) return;
    GameObject* drag = GetEventHandler<IDragHandler>(hit.gameObject());
    m_Data.SetPointerDrag(drag);
    if (drag)
        Execute<IInitializePotentialDragHandler>(drag, m_Data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::Move(Vector2 pPosition) {
    if (!m_Data.IsPointerMoving()) return;
    m_Data.SetPointerCurrentRaycast(TopHit(pPosition));
    GameObject* drag = m_Data.pointerDrag();
    if (!drag) return;
    if (!m_Data.dragging()) {
        Vector2 moved = pPosition - m_Data.pressPosition();
        float threshold = float(m_DragThreshold);
        // With a threshold of 10, a move of (6, 7) gives 85 and waits, while (6, 8) gives 100 and
        // starts the drag.
        if (m_Data.useDragThreshold() && glm::dot(moved, moved) < threshold * threshold) return;
        m_Data.SetEligibleForClick(false);
        // The drag takes the pointer over from a different press object, which is let go.
        if (GameObject* press = m_Data.pointerPress(); press && press != drag) {
            Execute<IPointerUpHandler>(press, m_Data, &IPointerUpHandler::OnPointerUp);
            if (!StillOn()) return;
            // Cleared so that Release doesn't send a second pointer up.
            m_Data.SetPointerPress(nullptr);
            m_Data.SetRawPointerPress(nullptr);
        }
        Execute<IBeginDragHandler>(drag, m_Data, &IBeginDragHandler::OnBeginDrag);
        if (!StillOn()) return;
        // Set only after the begin handler has run and left the system on; otherwise the flag
        // would outlive the press dropped by OnDisable.
        m_Data.SetDragging(true);
    }
    Execute<IDragHandler>(m_Data.pointerDrag(), m_Data, &IDragHandler::OnDrag);
}

void EventSystem::Release(Vector2 pPosition) {
    m_Pressed = false;
    RaycastResult hit = TopHit(pPosition);
    m_Data.SetPointerCurrentRaycast(hit);
    GameObject* press = m_Data.pointerPress();
    if (press) Execute<IPointerUpHandler>(press, m_Data, &IPointerUpHandler::OnPointerUp);
    if (!StillOn()) return;
    // Read again, since the up handler may have changed or destroyed the press object.
    press = m_Data.pointerPress();
    GameObject* over = hit.gameObject() ? GetEventHandler<IPointerClickHandler>(hit.gameObject()) : nullptr;
    if (press && press == over && m_Data.eligibleForClick())
        Execute<IPointerClickHandler>(press, m_Data, &IPointerClickHandler::OnPointerClick);
    if (!StillOn()) return;
    if (GameObject* drag = m_Data.pointerDrag(); drag && m_Data.dragging())
        Execute<IEndDragHandler>(drag, m_Data, &IEndDragHandler::OnEndDrag);
    if (!StillOn()) return;
    DropPress();
}

// Sends no events. Click count, click time and m_LastPress stay, so the next press can still count
// as a repeated click.
void EventSystem::DropPress() {
    m_Pressed = false;
    m_Data.SetPointerPress(nullptr);
    m_Data.SetRawPointerPress(nullptr);
    m_Data.SetPointerDrag(nullptr);
    m_Data.SetDragging(false);
    m_Data.SetEligibleForClick(false);
}

void EventSystem::Awake() {
    // Dropping dead entries keeps them out of the count that triggers the warning below.
    std::erase_if(g_Systems, [this](const Weak<EventSystem>& w) { return !w.Get() || w.Get() == this; });
    g_Systems.emplace_back(this);
    if (g_Systems.size() > 1)
        Log::Warning("more than one event system in the scene; only the first enabled one delivers events");
}

void EventSystem::OnEnable() {
    DropPress();
    m_HavePosition = false;
    // Zero means no hook; a second one would run Process twice a frame. The hook holds a weak
    // reference, so it does nothing once the system is gone.
    if (m_Hook == 0) {
        Weak<EventSystem> self(this);
        m_Hook = World::Get().AddPhaseHook(FramePhase::Input, [self] {
            if (EventSystem* s = self.Get()) s->Process();
        });
    }
}

void EventSystem::OnDisable() {
    // A drag under way ends here without pointer up or end drag being sent.
    DropPress();
    if (m_Hook != 0) World::Get().RemovePhaseHook(m_Hook);
    m_Hook = 0;
}

void EventSystem::OnDestroy() {
    std::erase_if(g_Systems, [this](const Weak<EventSystem>& w) { return !w.Get() || w.Get() == this; });
}

}  // namespace engine
