/*
 * Moves a content rectangle behind a viewport, first by the pointer and then by its own speed. The
 * drag handlers place the content relative to positions stored when the drag began; LateUpdate
 * measures the speed during the drag and afterwards glides or springs back. Both ask
 * CalculateOffset how far the content lies outside the view and write through SetContentPosition,
 * which holds locked axes still. Offsets are measured in the viewport's space but added to the
 * anchored position, so both spaces need the same scale and axes.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UIUtility.h"

namespace engine {
namespace {

// How far content dragged pOverStretch past an edge is shown: it follows less and less the
// further it goes, never beyond one viewport size.
float RubberDelta(float pOverStretch, float pViewSize) {
    if (pViewSize <= 0) return 0;
    // In a view of 100, a stretch of 100 shows as about 35 and one of 1000 as about 85; the sign
    // follows the stretch.
    return (1 - 1 / (std::fabs(pOverStretch) * 0.55f / pViewSize + 1)) * pViewSize * (pOverStretch < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards pTarget that never overshoots it.
float SmoothDamp(float pCurrent, float pTarget, float& pVelocity, float pSmoothTime, float pDt) {
    // The floor keeps the division below defined when the elasticity is 0.
    float smooth = std::max(0.0001f, pSmoothTime);
    float omega = 2 / smooth;
    float x = omega * pDt;
    // Approximates exp(-x) and stays between 0 and 1 for a long frame too, so a large step cannot
    // make the spring blow up.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = pCurrent - pTarget;
    float temp = (pVelocity + omega * change) * pDt;
    pVelocity = (pVelocity - omega * temp) * decay;
    float out = pTarget + (change + temp) * decay;
    // A step that passes the target lands on it and loses its speed: going from 0 to 10, a result
    // of 10.3 makes both sides true.
    if ((pTarget - pCurrent > 0) == (out > pTarget)) {
        out = pTarget;
        pVelocity = 0;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::content() const { return m_Content.Get(); }
void ScrollRect::SetContent(RectTransform* pContent) { m_Content = Weak<RectTransform>(pContent); }

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = m_Viewport.Get()) return v;
    return gameObject() ? gameObject()->rectTransform() : nullptr;
}
void ScrollRect::SetViewport(RectTransform* pViewport) { m_Viewport = Weak<RectTransform>(pViewport); }

void ScrollRect::SetElasticity(float pSeconds) {
    // Written as a negation so that NaN is refused too; the old value then stays.
    if (!(pSeconds >= 0) || !std::isfinite(pSeconds)) {
        Log::Warning("scroll view " + name() + ": elasticity must be a time of 0 or more");
        return;
    }
    m_Elasticity = pSeconds;
}

void ScrollRect::SetDecelerationRate(float pRate) {
    // std::clamp would let NaN through, and it would spread to the velocity and the position.
    if (std::isnan(pRate)) {
        Log::Warning("scroll view " + name() + ": deceleration rate is not a number");
        return;
    }
    m_DecelerationRate = std::clamp(pRate, 0.0f, 1.0f);
}

Rect ScrollRect::ViewBounds() const {
    RectTransform* v = viewport();
    return v ? v->rect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* c = content();
    RectTransform* v = viewport();
    if (!c || !v) return {};
    Vector3 corners[4];
    // Taking the extremes of all four corners gives a bounding box even when the content is
    // rotated or scaled.
    c->GetWorldCorners(corners);
    Vector2 lo(INFINITY), hi(-INFINITY);
    for (const Vector3& corner : corners) {
        Vector2 p(v->InverseTransformPoint(corner));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Rect view = ViewBounds();
    Vector2 viewSize{view.width, view.height};
    Vector2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // Content smaller than the view is treated as view-sized. With a view of 100, content of
        // 60 and pivot 0.5, the excess of 40 adds 20 on each side; with pivot 1 all 40 go to the
        // low side.
        float excess = viewSize[axis] - (hi[axis] - lo[axis]);
        if (excess > 0) {
            lo[axis] -= excess * pivot[axis];
            hi[axis] += excess * (1 - pivot[axis]);
        }
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 ScrollRect::CalculateOffset(Vector2 pDelta) const {
    Vector2 offset{0, 0};
    if (m_MovementType == MovementType::Unrestricted || !content()) return offset;
    Rect view = ViewBounds();
    Rect bounds = ContentBounds();
    Vector2 viewMin{view.x, view.y}, viewMax{view.xMax(), view.yMax()};
    Vector2 min = Vector2(bounds.x, bounds.y) + pDelta;
    Vector2 max = Vector2(bounds.xMax(), bounds.yMax()) + pDelta;
    const bool allowed[2] = {m_Horizontal, m_Vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!allowed[axis]) continue;
        // The bounds are at least as large as the view, so one edge per axis is enough to correct.
        // A view of 0..100 with content at 20..220 gives -20; the 0.001 slack ignores rounding
        // noise.
        if (min[axis] > viewMin[axis] + 0.001f)
            offset[axis] = viewMin[axis] - min[axis];
        else if (max[axis] < viewMax[axis] - 0.001f)
            offset[axis] = viewMax[axis] - max[axis];
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 pPosition) {
    RectTransform* c = content();
    if (!c) return;
    Vector2 now = c->anchoredPosition();
    if (!m_Horizontal) pPosition.x = now.x;
    if (!m_Vertical) pPosition.y = now.y;
    if (pPosition != now) c->SetAnchoredPosition(pPosition);
}

bool ScrollRect::CursorInContentParent(Vector2 pScreen, Vector2& pLocal) const {
    RectTransform* c = content();
    if (!c) return false;
    // The parent's space stays put while the content moves; measured in the content's own space,
    // each drag step would disturb the next reading.
    auto* space = dynamic_cast<RectTransform*>(c->parent());
    if (!space) space = viewport();
    return UIUtility::ScreenPointToLocalPointInRectangle(space, pScreen, pLocal);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& pData) {
    if (pData.button() != InputButton::Left) return;
    // A press halts a running glide at once, before any drag begins.
    m_Velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& pData) {
    if (pData.button() != InputButton::Left || !isActiveAndEnabled() || !content()) return;
    // The origin is the press position, not the present one, so the distance covered before this
    // call is applied by the first OnDrag.
    if (!CursorInContentParent(pData.pressPosition(), m_PointerStart)) return;
    m_ContentStart = content()->anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& pData) {
    if (!m_Dragging || pData.button() != InputButton::Left || !isActiveAndEnabled() || !content()) return;
    Vector2 cursor;
    if (!CursorInContentParent(pData.position(), cursor)) return;
    // Computed from the drag's start each time, so rounding and edge corrections do not build up
    // from event to event.
    Vector2 position = m_ContentStart + (cursor - m_PointerStart);
    Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
    // This puts the content exactly on the edge; elastic movement then gives back part of the
    // overshoot. An offset of -50 in a view of 100 leaves the content about 21.6 past the edge.
    position += offset;
    if (m_MovementType == MovementType::Elastic) {
        Rect view = ViewBounds();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& pData) {
    if (pData.button() != InputButton::Left) return;
    // The velocity is kept, because LateUpdate glides on with it.
    m_Dragging = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content();
    if (!c) return;
    // A release the view never heard of (the event system was switched off mid-drag) ends
    // the drag, so the content is not left stretched.
    if (m_Dragging && !Input::GetMouseButton(0)) m_Dragging = false;
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({0, 0});
    if (!m_Dragging && dt > 0 && (offset != Vector2(0, 0) || m_Velocity != Vector2(0, 0))) {
        Vector2 position = c->anchoredPosition();
        const bool allowed[2] = {m_Horizontal, m_Vertical};
        for (int axis = 0; axis < 2; ++axis) {
            if (!allowed[axis]) {
                m_Velocity[axis] = 0;
            } else if (m_MovementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = m_Velocity[axis];
                // The spring takes over the present velocity, so a glide crossing the edge is
                // slowed and turned back without a jump in speed.
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, m_Elasticity, dt);
                // A tail slower than one unit per second is cut; any remaining offset restarts the
                // spring in the next frame.
                if (std::fabs(speed) < 1) speed = 0;
                m_Velocity[axis] = speed;
            } else if (m_Inertia) {
                // The power makes the decay independent of the frame rate: at 0.135, two frames of
                // 0.5 s multiply by about 0.367 each, together 0.135.
                m_Velocity[axis] *= std::pow(m_DecelerationRate, dt);
                if (std::fabs(m_Velocity[axis]) < 1) m_Velocity[axis] = 0;
                position[axis] += m_Velocity[axis] * dt;
            } else {
                m_Velocity[axis] = 0;
            }
        }
        if (m_MovementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
        SetContentPosition(position);
    }
    if (m_Dragging && m_Inertia && dt > 0) {
        Vector2 frameVelocity = (c->anchoredPosition() - m_PrevPosition) / dt;
        // At a dt of 0.02 s a fifth of the new speed is mixed in, so one uneven frame does not
        // decide the release speed; from 0.1 s on it replaces the old one.
        m_Velocity = glm::mix(m_Velocity, frameVelocity, std::min(dt * 10, 1.0f));
    }
    // Updated outside drags too, so that a drag's first frame measures only its own move.
    m_PrevPosition = c->anchoredPosition();
}

void ScrollRect::OnDisable() {
    m_Dragging = false;
    m_Velocity = {0, 0};
}

float ScrollRect::NormalizedPosition(int pAxis) const {
    if (!content()) return 0;
    Rect view = ViewBounds();
    Rect bounds = ContentBounds();
    float viewMin = pAxis == 0 ? view.x : view.y;
    float contentMin = pAxis == 0 ? bounds.x : bounds.y;
    float hidden = pAxis == 0 ? bounds.width - view.width : bounds.height - view.height;
    // With nothing hidden there is nothing to divide by, so the answer is one of the two ends.
    if (hidden <= 0.001f) return viewMin > contentMin + 0.001f ? 1.0f : 0.0f;
    // Content 300 wide starting at -50 in a view of 0..100 hides 200, which gives 0.25.
    return (viewMin - contentMin) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vector2 pValue) {
    SetNormalizedPosition(pValue.x, 0);
    SetNormalizedPosition(pValue.y, 1);
}

void ScrollRect::SetNormalizedPosition(float pValue, int pAxis) {
    RectTransform* c = content();
    if (!c || std::isnan(pValue)) return;
    Rect view = ViewBounds();
    Rect bounds = ContentBounds();
    float viewMin = pAxis == 0 ? view.x : view.y;
    float contentMin = pAxis == 0 ? bounds.x : bounds.y;
    float hidden = pAxis == 0 ? bounds.width - view.width : bounds.height - view.height;
    // The inverse of NormalizedPosition: with the view at 0 and 200 hidden, 0.25 puts the
    // content's low edge at -50. Values outside 0..1 are not limited here.
    float move = (viewMin - pValue * hidden) - contentMin;
    if (std::fabs(move) < 0.0001f) return;
    Vector2 position = c->anchoredPosition();
    position[pAxis] += move;
    // Written directly rather than through SetContentPosition, so a locked axis can still be
    // positioned from code.
    c->SetAnchoredPosition(position);
    // Keeps this jump out of the speed LateUpdate measures during a drag.
    m_PrevPosition = position;
}

}  // namespace engine
