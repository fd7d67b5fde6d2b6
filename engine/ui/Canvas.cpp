/*
 * Places root screen-space canvases over the screen and drives the layout of the whole UI. Enabled
 * canvases and tracked layout groups sit in one shared list state, and a single frame hook calls
 * ForceUpdateCanvases while either list has entries. That step resizes the canvases first and then
 * applies the groups from the outside in. Scale and pixels per unit are always read from the root
 * canvas, where an enabled CanvasScaler can take over from the canvas's own values.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/UIUtility.h"

namespace engine {
namespace {

// Everything the per-frame UI layout step works on. The step is hooked into the frame only
// while something is tracked, so a World reset (which disables everything first) leaves no
// stale hook behind.
struct UiLayoutState {
    // Held weakly, so an entry whose object is gone yields null and is skipped, then dropped at
    // the next Untrack of that list.
    std::vector<Weak<Canvas>> canvases;
    std::vector<Weak<GridLayoutGroup>> groups;
    int hook = 0;
};
UiLayoutState g_Layout;

template <class T>
void Untrack(std::vector<Weak<T>>& pList, const T* pItem) {
    // Also sweeps out dead entries, which would otherwise keep the list non-empty and the hook
    // installed.
    std::erase_if(pList, [pItem](const Weak<T>& w) {
        T* t = w.Get();
        return !t || t == pItem;
    });
}

void UpdateLayoutHook() {
    bool needed = !g_Layout.canvases.empty() || !g_Layout.groups.empty();
    // Hook id 0 means not installed, so repeated calls neither add a second hook nor remove one
    // twice.
    if (needed && g_Layout.hook == 0) {
        g_Layout.hook = World::Get().AddPhaseHook(FramePhase::Layout, [] { Canvas::ForceUpdateCanvases(); });
    } else if (!needed && g_Layout.hook != 0) {
        World::Get().RemovePhaseHook(g_Layout.hook);
        g_Layout.hook = 0;
    }
}

int Depth(const GameObject* pObject) {
    int d = 0;
    for (const GameObject* g = pObject->Parent(); g; g = g->Parent()) ++d;
    return d;
}

}  // namespace

void Canvas::SetRenderMode(RenderMode pMode) {
    m_RenderMode = pMode;
    UpdateRootRect();
}

Canvas* Canvas::Find(const GameObject* pObject) {
    // Starts at pObject itself; callers that want the canvas above an object must pass its parent.
    // Canvases that are disabled or about to be destroyed are passed over and the search goes on
    // upward.
    for (const GameObject* g = pObject; g; g = g->Parent())
        for (const auto& component : g->components())
            if (!component->IsDestroyRequested())
                if (auto* c = dynamic_cast<Canvas*>(component.get()); c && c->enabled()) return c;
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    GameObject* parent = gameObject() ? gameObject()->Parent() : nullptr;
    return !parent || !Find(parent);
}

Canvas* Canvas::rootCanvas() const {
    // The walk does not stop at the first canvas found: each enabled one higher up overwrites the
    // result, so the outermost wins.
    const Canvas* root = this;
    for (GameObject* g = gameObject() ? gameObject()->Parent() : nullptr; g; g = g->Parent())
        for (Canvas* c : g->GetComponents<Canvas>())
            if (c->enabled()) root = c;
    return const_cast<Canvas*>(root);
}

int Canvas::EffectiveSortingOrder() const {
    if (m_OverrideSorting || isRootCanvas()) return m_SortingOrder;
    // Not being a root guarantees a parent with an enabled canvas above, so Find gives a result
    // here. The recursion ends at the first canvas that overrides sorting or is a root: with
    // orders 5 (root), 9 (no override), the inner canvas sorts at 5.
    return Find(gameObject()->Parent())->EffectiveSortingOrder();
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // A world-space root ignores its scaler, since its size does not follow the screen. A scaler
    // on a nested canvas has no effect, because only the root's object is asked.
    if (root->m_RenderMode != RenderMode::WorldSpace && root->gameObject())
        if (auto* scaler = root->gameObject()->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            return scaler->ComputeScaleFactor(Vector2(float(Screen::width()), float(Screen::height())));
    return root->m_ScaleFactor;
}

void Canvas::SetScaleFactor(float pScale) {
    // Written as a negated comparison so that NaN is refused as well; UpdateRootRect divides by
    // this value.
    if (!(pScale > 0) || !std::isfinite(pScale)) {
        Log::Warning("canvas " + name() + ": scale factor must be positive, keeping " + std::to_string(m_ScaleFactor));
        return;
    }
    m_ScaleFactor = pScale;
    UpdateRootRect();
}

Camera* Canvas::worldCamera() const { return m_WorldCamera.Get(); }
void Canvas::SetWorldCamera(Camera* pCamera) { m_WorldCamera = Weak<Camera>(pCamera); }

float Canvas::referencePixelsPerUnit() const {
    const Canvas* root = rootCanvas();
    if (root->gameObject())
        if (auto* scaler = root->gameObject()->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            return scaler->referencePixelsPerUnit();
    return root->m_ReferencePixelsPerUnit;
}

void Canvas::SetReferencePixelsPerUnit(float pValue) {
    if (!(pValue > 0) || !std::isfinite(pValue)) {
        Log::Warning("canvas " + name() + ": reference pixels per unit must be positive");
        return;
    }
    m_ReferencePixelsPerUnit = pValue;
}

Vector2 Canvas::ScreenToCanvas(Vector2 pScreen) const {
    Vector2 local{0, 0};
    // On an object without a rectangle the answer stays at the canvas origin.
    if (RectTransform* rt = gameObject()->rectTransform())
        UIUtility::ScreenPointToLocalPointInRectangle(rt, pScreen, local);
    return local;
}

Vector2 Canvas::CanvasToScreen(Vector2 pCanvas) const {
    Transform* t = transform();
    return UIUtility::WorldToScreenPoint(t->TransformPoint(Vector3(pCanvas, 0)));
}

void Canvas::UpdateRootRect() {
    // Nested and world-space canvases keep the rectangle they were given, so callers may call this
    // on whichever canvas they have.
    if (!gameObject() || m_RenderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    RectTransform* rt = gameObject()->rectTransform();
    if (!rt) return;
    float s = scaleFactor();
    float w = float(Screen::width());
    float h = float(Screen::height());
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    // On a 1920x1080 screen at scale 2 the rectangle is 960x540 units, scaled by 2 and centred at
    // (960, 540). Its lower left corner, local (-480, -270), then lands on (0, 0), and its upper
    // right on (1920, 1080), provided no parent transform shifts it.
    rt->SetSizeDelta({w / s, h / s});
    rt->SetLocalRotation(Quaternion(1, 0, 0, 0));
    rt->SetLocalScale({s, s, s});
    rt->SetLocalPosition({w * 0.5f, h * 0.5f, 0});
}

void Canvas::ForceUpdateCanvases() {
    // Taken into a list first (a canvas's update may add or drop canvases); the list's storage
    // is kept for the next frame, and a nested call would get a fresh one.
    thread_local std::vector<Canvas*> kept;
    std::vector<Canvas*> canvases;
    canvases.swap(kept);
    canvases.clear();
    for (auto& w : g_Layout.canvases)
        if (Canvas* c = w.Get()) canvases.push_back(c);
    // Canvases go before the groups, whose rectangles can depend on the size of the root.
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled()) c->UpdateRootRect();
    // Emptied before it is handed back, so only the capacity survives and no raw canvas pointer is
    // carried into the next frame.
    canvases.clear();
    kept.swap(canvases);
    // Outer groups first: an inner group's rectangle may be one of the outer group's cells.
    std::vector<GridLayoutGroup*> groups;
    for (auto& w : g_Layout.groups)
        if (GridLayoutGroup* g = w.Get(); g && g->isActiveAndEnabled()) groups.push_back(g);
    // Stable, so groups at the same depth keep the order in which they were tracked.
    std::stable_sort(groups.begin(), groups.end(), [](GridLayoutGroup* a, GridLayoutGroup* b) {
        return Depth(a->gameObject()) < Depth(b->gameObject());
    });
    for (GridLayoutGroup* g : groups) g->ApplyLayout();
}

std::vector<Canvas*> Canvas::AllCanvases() {
    std::vector<Canvas*> out;
    for (auto& w : g_Layout.canvases)
        if (Canvas* c = w.Get()) out.push_back(c);
    return out;
}

void Canvas::TrackLayoutGroup(GridLayoutGroup* pGroup, bool pTrack) {
    // Removing first keeps a group from being listed twice when it is tracked again. The hook is
    // updated last because it depends on the final list.
    Untrack(g_Layout.groups, pGroup);
    if (pTrack) g_Layout.groups.emplace_back(pGroup);
    UpdateLayoutHook();
}

void Canvas::Awake() {
    if (!gameObject()->rectTransform())
        Log::Warning("canvas " + name() + " is not on a UI object; it has no rectangle to lay out");
}

void Canvas::OnEnable() {
    // A canvas enabled again moves to the end, which is what gives AllCanvases its order.
    Untrack(g_Layout.canvases, this);
    g_Layout.canvases.emplace_back(this);
    UpdateLayoutHook();
    // Gives the canvas its screen size at once instead of at the next layout phase.
    UpdateRootRect();
}

void Canvas::OnDisable() {
    // The rectangle keeps its last size and place; only the per-frame updates stop.
    Untrack(g_Layout.canvases, this);
    UpdateLayoutHook();
}

}  // namespace engine
