/*
 * Pages a scroll view by moving its content. InitScroll has to come first, because it finds the
 * content and the last page index. MovePos and the end of a drag then choose a page, ComputeTarget
 * turns it into a content position in curPos, and Update glides there while checkSpeed is set.
 * Beginning a drag clears checkSpeed, so the glide does not work against the finger.
 */
#include "ui/ZelScrollRectHelper.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/ScrollRect.h"

void ZelScrollRectHelper::InitScroll(int pIndex) {
    scrollRect = gameObject()->GetComponent<engine::ScrollRect>();
    engine::ScrollRect* view = scrollRect.Get();
    gridTrans = view && view->content() ? static_cast<engine::Transform*>(view->content()) : nullptr;
    engine::Transform* grid = gridTrans.Get();
    maxIndex = grid ? grid->childCount() - 1 : -1;
    // Without pages maxIndex is -1, so the upper bound is raised to 0 to keep the clamp range
    // valid.
    curIndex = std::clamp(pIndex, 0, std::max(0, maxIndex));
    checkSpeed = false;
    if (!grid || maxIndex < 0) return;
    ComputeTarget();
    grid->SetLocalPosition(curPos);
}

// With the content at x = -300 and the current page's origin at x = 500 in the view, the target is
// x = -800, which brings that origin to 0.
void ZelScrollRectHelper::ComputeTarget() {
    engine::Transform* grid = gridTrans.Get();
    if (!grid || curIndex < 0 || curIndex >= grid->childCount()) return;
    // Moving the content moves its pages by the same amount in the view's space.
    curPos = grid->localPosition() - OriginInView(grid->GetChild(curIndex));
    curItemChangeAc.Invoke(curIndex);
}

engine::Vector3 ZelScrollRectHelper::OriginInView(const engine::Transform* pObject) const {
    engine::Vector3 point{0, 0, 0};
    const engine::Transform* view = transform();
    // Climbs from the object up to the view, applying scale, rotation and position at each level;
    // the view's own scale is left out.
    for (const engine::Transform* t = pObject; t && t != view; t = t->parent())
        point = t->localRotation() * (t->localScale() * point) + t->localPosition();
    return point;
}

float ZelScrollRectHelper::SquaredViewDistance(engine::Vector3 pDelta) {
    const engine::Vector3 d = pDelta * kWorldUnitsPerUiUnit;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

void ZelScrollRectHelper::MovePos(int pIndex) {
    if (maxIndex < 0) return;
    curIndex = std::clamp(curIndex + pIndex, 0, maxIndex);
    ComputeTarget();
    checkSpeed = true;
}

void ZelScrollRectHelper::OnBeginDrag(engine::PointerEventData&) { checkSpeed = false; }

void ZelScrollRectHelper::OnEndDrag(engine::PointerEventData&) {
    if (engine::ScrollRect* view = scrollRect.Get()) {
        view->SetInertia(false);
        view->StopMovement();
    }
    checkSpeed = true;
    engine::Transform* grid = gridTrans.Get();
    if (!grid) return;
    int nearest = -1;
    float best = kSnapReachSquared;
    // Pages removed since InitScroll must not be indexed, and pages added since are not
    // considered.
    const int last = std::min(maxIndex, grid->childCount() - 1);
    for (int i = 0; i <= last; ++i) {
        const float distance = SquaredViewDistance(OriginInView(grid->GetChild(i)));
        // The comparison is strict, so of two equally near pages the lower index wins.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    // With no page in reach the content glides back to the target it had.
    if (nearest < 0) return;
    curIndex = nearest;
    ComputeTarget();
}

void ZelScrollRectHelper::Update() {
    if (!checkSpeed) return;
    engine::Transform* grid = gridTrans.Get();
    if (!grid) {
        checkSpeed = false;
        return;
    }
    const engine::Vector3 from = grid->localPosition();
    // Capped at the whole way, so a frame longer than 0.1 s lands on the target instead of passing
    // it; a 1/60 s frame covers a sixth of what remains.
    const float step = std::min(1.0f, engine::Time::deltaTime() * kGlideRate);
    const engine::Vector3 at = from + (curPos - from) * step;
    // This is met about 0.7 UI units from the target: (0.7 * 0.01) squared is 4.9e-5.
    if (SquaredViewDistance(at - curPos) < kArrivedSquared) {
        grid->SetLocalPosition(curPos);
        checkSpeed = false;
        return;
    }
    grid->SetLocalPosition(at);
}
