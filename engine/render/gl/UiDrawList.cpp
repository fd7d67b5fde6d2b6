/*
 * Flattens the scene's object tree into a sorted list of graphics to draw. Build walks down from
 * the roots with Visit, which passes the sorting group and the alpha by value and keeps the clip
 * rectangle in a shared Walk that it restores on the way out. Each canvas that sorts on its own
 * opens a group, and graphics take their order and root canvas from the group they are in. The
 * final sort uses the sorting order first and the walk's running depth second.
 */
#include "engine/render/gl/UiDrawList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UIUtility.h"

namespace engine {

// State shared by one walk. groupOrders and groupRoots run in parallel and are indexed by Visit's
// pGroup; groups are appended and not removed during the walk, so an index stays valid until the
// next Build.
struct UiDrawList::Walk {
    std::vector<int> groupOrders;
    std::vector<Canvas*> groupRoots;
    bool clipped = false;
    Rect clip{};
    int depth = 0;
};

namespace {

template <class T>
T* EnabledComponent(const GameObject* pObject) {
    for (auto& c : pObject->components())
        if (!c->IsDestroyRequested() && c->enabled())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

Rect Intersect(Rect pA, Rect pB) {
    float x0 = std::max(pA.x, pB.x), y0 = std::max(pA.y, pB.y);
    float x1 = std::min(pA.xMax(), pB.xMax()), y1 = std::min(pA.yMax(), pB.yMax());
    // Rectangles that do not meet give a width or height of zero, never a negative one, and Visit
    // takes that as fully clipped.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

void UiDrawList::Build() {
    m_Items.clear();
    // The walk's lists keep their storage from frame to frame.
    thread_local Walk walk;
    walk.groupOrders.clear();
    walk.groupRoots.clear();
    walk.clipped = false;
    walk.clip = {};
    walk.depth = 0;
    // Collecting changes nothing in the hierarchy, so roots and children are walked in place.
    for (GameObject* root : World::Get().Roots()) Visit(root, walk, -1, 1);
    // Depths are unique, so a plain sort gives the one order (and needs no buffer of its own).
    std::sort(m_Items.begin(), m_Items.end(), [](const UiDrawItem& a, const UiDrawItem& b) {
        if (a.SortingOrder != b.SortingOrder) return a.SortingOrder < b.SortingOrder;
        return a.Depth < b.Depth;
    });
}

void UiDrawList::Visit(GameObject* pObject, Walk& pWalk, int pGroup, float pAlpha) {
    // An inactive object or one being destroyed hides its whole subtree. This return comes before
    // the clip is saved, so there is nothing to restore.
    if (!pObject->activeSelf() || pObject->IsDestroyRequested()) return;
    if (Canvas* canvas = EnabledComponent<Canvas>(pObject)) {
        if (pGroup < 0) {
            pWalk.groupOrders.push_back(canvas->sortingOrder());
            pWalk.groupRoots.push_back(canvas);
            pGroup = int(pWalk.groupOrders.size()) - 1;
        } else if (canvas->overrideSorting()) {
            pWalk.groupOrders.push_back(canvas->sortingOrder());
            // A nested canvas that overrides sorting gets an order of its own but keeps the root
            // canvas of the group around it, so it is still projected like the rest of its tree.
            pWalk.groupRoots.push_back(pWalk.groupRoots[pGroup]);
            pGroup = int(pWalk.groupOrders.size()) - 1;
        }
    }
    bool savedClipped = pWalk.clipped;
    Rect savedClip = pWalk.clip;
    float own = 1;
    bool ignoreParents = false;
    bool hidesOwnGraphic = false;
    // Groups and masks are gathered before the graphics are looked at, so the order of components
    // on an object does not matter and a mask clips its own object's graphics too.
    for (auto& c : pObject->components()) {
        if (c->IsDestroyRequested() || !c->enabled()) continue;
        if (auto* group = dynamic_cast<CanvasGroup*>(c.get())) {
            own *= group->alpha();
            ignoreParents = ignoreParents || group->ignoreParentGroups();
        } else if (auto* mask = dynamic_cast<Mask*>(c.get())) {
            RectTransform* rt = mask->rectTransform();
            Rect r = rt ? UIUtility::ScreenRect(rt) : Rect{};
            pWalk.clip = pWalk.clipped ? Intersect(pWalk.clip, r) : r;
            pWalk.clipped = true;
            hidesOwnGraphic = hidesOwnGraphic || !mask->showMaskGraphic();
        }
    }
    // With 0.5 from above and 0.4 here the result is 0.2, or 0.4 when a group ignores its parents.
    // Children are visited even at alpha 0, since a group further down may ignore its parents as
    // well.
    float alpha = ignoreParents ? own : pAlpha * own;
    if (pGroup >= 0) {
        for (auto& c : pObject->components()) {
            auto* graphic = dynamic_cast<Graphic*>(c.get());
            if (!graphic || c->IsDestroyRequested() || !c->enabled()) continue;
            // The depth is taken before the tests that may skip the graphic, so hiding one does
            // not renumber those after it.
            int depth = pWalk.depth++;
            if (hidesOwnGraphic || alpha <= 0 || !pObject->rectTransform()) continue;
            if (pWalk.clipped && (pWalk.clip.width <= 0 || pWalk.clip.height <= 0)) continue;
            UiDrawItem item;
            item.Target = graphic;
            item.RootCanvas = pWalk.groupRoots[pGroup];
            item.SortingOrder = pWalk.groupOrders[pGroup];
            item.Depth = depth;
            item.GroupAlpha = alpha;
            item.Clipped = pWalk.clipped;
            item.Clip = pWalk.clip;
            m_Items.push_back(item);
        }
    }
    for (Transform* child : pObject->transform()->children()) Visit(child->gameObject(), pWalk, pGroup, alpha);
    // Siblings must see the clip their parent had, not the one narrowed by this object's masks.
    pWalk.clipped = savedClipped;
    pWalk.clip = savedClip;
}

}  // namespace engine
