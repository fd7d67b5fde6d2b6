#pragma once
#include "engine/core/Transform.h"

namespace engine {

// The transform of a UI object: a rectangle placed by anchors (fractions of the parent's
// rectangle), an anchored position (offset of the pivot from the anchor reference point),
// a size delta and a pivot. Units are UI units of the parent's space (y up).
class RectTransform : public Transform {
public:
    Vector2 anchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vector2 p) { m_AnchorMin = p; }
    Vector2 anchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vector2 p) { m_AnchorMax = p; }
    void SetAnchors(Vector2 pMin, Vector2 pMax) {
        m_AnchorMin = pMin;
        m_AnchorMax = pMax;
    }
    Vector2 pivot() const { return m_Pivot; }
    void SetPivot(Vector2 p) { m_Pivot = p; }
    Vector2 anchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(Vector2 p) { m_AnchoredPosition = p; }
    Vector2 sizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vector2 p) { m_SizeDelta = p; }
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsets(Vector2 pMin, Vector2 pMax);
    // Stretches over the whole parent rectangle.
    void StretchFull();
    // Sets the size along the axes without moving the anchors.
    void SetSize(Vector2 pSize);

    // The rectangle in local space, relative to the pivot.
    Rect rect() const;
    // The size the rectangle has now.
    Vector2 size() const;

    Vector3 localPosition() const override;
    void SetLocalPosition(Vector3 pPosition) override;

    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 pOut[4]) const;

private:
    Rect ParentRect() const;
    Vector2 AnchorReference() const;

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_AnchoredPosition{0, 0};
    Vector2 m_SizeDelta{100, 100};
};

}  // namespace engine
