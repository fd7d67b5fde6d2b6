/*
 * Derives a UI rectangle's size, pivot position and corners from its anchors, pivot, anchored
 * position and size delta. Nothing derived is cached: each query reads the parent's rectangle
 * again, and that one reads its own parent, so a resize higher up shows in the next call. The x
 * and y of the local position come from the anchors, while z stays in the field inherited from
 * Transform.
 */
#include "engine/core/RectTransform.h"

namespace engine {

Rect RectTransform::ParentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

Vector2 RectTransform::AnchorReference() const {
    Rect pr = ParentRect();
    Vector2 lo{pr.x + pr.width * m_AnchorMin.x, pr.y + pr.height * m_AnchorMin.y};
    Vector2 hi{pr.x + pr.width * m_AnchorMax.x, pr.y + pr.height * m_AnchorMax.y};
    // The pivot picks the point between the anchors. With a parent from x -100 of width 200,
    // anchors 0.25 and 0.75 and pivot 0.5, lo is -50, hi is 50 and the reference is 0.
    return lo + (hi - lo) * m_Pivot;
}

Vector2 RectTransform::size() const {
    Rect pr = ParentRect();
    Vector2 span{pr.width * (m_AnchorMax.x - m_AnchorMin.x), pr.height * (m_AnchorMax.y - m_AnchorMin.y)};
    return span + m_SizeDelta;
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-m_Pivot.x * s.x, -m_Pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::offsetMin() const { return m_AnchoredPosition - m_SizeDelta * m_Pivot; }
Vector2 RectTransform::offsetMax() const { return m_AnchoredPosition + m_SizeDelta * (Vector2(1, 1) - m_Pivot); }

void RectTransform::SetOffsets(Vector2 pMin, Vector2 pMax) {
    m_SizeDelta = pMax - pMin;
    // Needs the new size delta, so it comes second. With pMin.x 10, pMax.x 50 and pivot 0.5 the
    // delta is 40 and the position 30.
    m_AnchoredPosition = pMin + m_SizeDelta * m_Pivot;
}

void RectTransform::StretchFull() {
    m_AnchorMin = {0, 0};
    m_AnchorMax = {1, 1};
    m_SizeDelta = {0, 0};
    m_AnchoredPosition = {0, 0};
}

void RectTransform::SetSize(Vector2 pSize) {
    Rect pr = ParentRect();
    Vector2 span{pr.width * (m_AnchorMax.x - m_AnchorMin.x), pr.height * (m_AnchorMax.y - m_AnchorMin.y)};
    m_SizeDelta = pSize - span;
}

Vector3 RectTransform::localPosition() const {
    Vector2 p = AnchorReference() + m_AnchoredPosition;
    return {p.x, p.y, m_LocalPosition.z};
}

void RectTransform::SetLocalPosition(Vector3 pPosition) {
    // Inverse of localPosition(): moving the transform changes the anchored position and leaves
    // the anchors alone.
    m_AnchoredPosition = Vector2(pPosition.x, pPosition.y) - AnchorReference();
    m_LocalPosition.z = pPosition.z;
}

void RectTransform::GetWorldCorners(Vector3 pOut[4]) const {
    Rect r = rect();
    Matrix4 m = localToWorldMatrix();
    Vector3 local[4] = {{r.x, r.y, 0}, {r.x, r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.y, 0}};
    for (int i = 0; i < 4; ++i) pOut[i] = Vector3(m * Vector4(local[i], 1.0f));
}

}  // namespace engine
