#pragma once
#include "app/ZelAction.h"
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class ScrollRect;
class Transform;
}  // namespace engine

// Axes of a scroll view; declared for templates, nothing reads it.
enum class CheckAxis : int { Hor = 0, Ver = 1 };

// Turns the scroll view on its object into a paged one: the children of its content are the
// pages; after a drag the content glides until the page nearest to the view's origin sits on
// it, and code can step page by page. Add it after the scroll view and call InitScroll.
//
// Positions are worked out in the view's own space from the local placements, so a view that
// is still scaled to nothing (a popup growing in) pages correctly. The content is a child of
// the view, or of an unscaled, unturned viewport inside it.
class ZelScrollRectHelper : public engine::Component, public engine::IBeginDragHandler, public engine::IEndDragHandler {
public:
    // Distances are compared in the world units of a camera-drawn canvas, 100 UI units of the
    // view to one world unit, whatever canvas the view is on.
    static constexpr float kWorldUnitsPerUiUnit = 0.01f;
    // Only pages closer (squared, in those units) to the view's origin are snapped to.
    static constexpr float kSnapReachSquared = 1000;
    // The glide ends, exactly on the target, once it is this close (squared, same units).
    static constexpr float kArrivedSquared = 5e-5f;
    // Fraction of the way to the target covered per second of gliding.
    static constexpr float kGlideRate = 10;

    engine::Weak<engine::ScrollRect> scrollRect;
    // Local position the content glides to (in its parent's space).
    engine::Vector3 curPos{0, 0, 0};
    // The scroll view's content; its children are the pages.
    engine::Weak<engine::Transform> gridTrans;
    // Kept for templates; nothing reads it.
    float limitSpeed = 200;
    // Current page, 0-based.
    int curIndex = 0;
    // The content is gliding.
    bool checkSpeed = false;
    // Last page index.
    int maxIndex = 10;
    // Told the page index whenever a target is computed.
    ZelAction<int> curItemChangeAc{ZelActionInit::NoOp};

    int getCurIndex() const { return curIndex; }

    // Finds the scroll view and its pages and puts the content on page pIndex (clamped to the
    // pages) at once.
    void InitScroll(int pIndex);
    // Glides pIndex pages on (negative: back), stopping at the first and the last page.
    void MovePos(int pIndex);
    // The content position that brings page curIndex onto the view's origin, reported through
    // curItemChangeAc.
    void ComputeTarget();
    // The origin of pObject (at or below this view) in the view's own space, UI units.
    engine::Vector3 OriginInView(const engine::Transform* pObject) const;
    // Squared length of a distance of UI units of the view, in the units of kSnapReachSquared.
    static float SquaredViewDistance(engine::Vector3 pDelta);

    void OnBeginDrag(engine::PointerEventData& pData) override;
    // The scroll view on this object hears the same release from the event system; the helper
    // stops its glide and snaps to the nearest page.
    void OnEndDrag(engine::PointerEventData& pData) override;
    void Update() override;
};
