#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class RectTransform;

// What happens when the content is dragged past the viewport's edges.
enum class MovementType {
    Unrestricted,  // it may move anywhere
    Elastic,       // it stretches out with resistance and springs back
    Clamped,       // it stops at the edges
};

// A scroll view: dragging moves the content (a child rectangle of the viewport, usually
// larger than it) along the allowed axes; after the release it glides on (inertia) and, with
// elastic movement, springs back inside. Positions and velocity are in UI units of the
// content's parent (the viewport). The content stays locked to the finger from the press on
// (the drag threshold causes no lag). The glide runs in the late per-frame step on unscaled time.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    RectTransform* content() const;
    void SetContent(RectTransform* pContent);
    // The visible area; this object's own rectangle when none is set.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* pViewport);
    bool horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool pValue) { m_Horizontal = pValue; }
    bool vertical() const { return m_Vertical; }
    void SetVertical(bool pValue) { m_Vertical = pValue; }
    MovementType movementType() const { return m_MovementType; }
    void SetMovementType(MovementType pType) { m_MovementType = pType; }
    // Seconds the elastic spring takes to bring the content back, roughly.
    float elasticity() const { return m_Elasticity; }
    void SetElasticity(float pSeconds);
    // Keep moving after the release.
    bool inertia() const { return m_Inertia; }
    void SetInertia(bool pValue) { m_Inertia = pValue; }
    // Fraction of the velocity left after one second of gliding, 0..1.
    float decelerationRate() const { return m_DecelerationRate; }
    void SetDecelerationRate(float pRate);
    // Content speed in UI units per second.
    Vector2 velocity() const { return m_Velocity; }
    void SetVelocity(Vector2 pVelocity) { m_Velocity = pVelocity; }
    // Stops the glide.
    void StopMovement() { m_Velocity = {0, 0}; }
    // A drag of this view is under way.
    bool dragging() const { return m_Dragging; }

    // Scroll position per axis: 0 shows the content's left / bottom edge, 1 its right / top edge.
    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 pValue);
    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float pValue) { SetNormalizedPosition(pValue, 0); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float pValue) { SetNormalizedPosition(pValue, 1); }

    void OnInitializePotentialDrag(PointerEventData& pData) override;
    void OnBeginDrag(PointerEventData& pData) override;
    void OnDrag(PointerEventData& pData) override;
    void OnEndDrag(PointerEventData& pData) override;

    void LateUpdate() override;
    void OnDisable() override;

private:
    // Rectangles in the viewport's local space; the content's grows to the viewport's size
    // around its pivot when it is smaller.
    Rect ViewBounds() const;
    Rect ContentBounds() const;
    // How far the content, moved by pDelta, must move back to lie within the viewport.
    Vector2 CalculateOffset(Vector2 pDelta) const;
    void SetContentPosition(Vector2 pPosition);
    bool CursorInContentParent(Vector2 pScreen, Vector2& pLocal) const;
    float NormalizedPosition(int pAxis) const;
    void SetNormalizedPosition(float pValue, int pAxis);

    Weak<RectTransform> m_Content;
    Weak<RectTransform> m_Viewport;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    Vector2 m_Velocity{0, 0};
    bool m_Dragging = false;
    Vector2 m_PointerStart{0, 0};
    Vector2 m_ContentStart{0, 0};
    Vector2 m_PrevPosition{0, 0};
};

}  // namespace engine
