#pragma once
#include "engine/core/MathTypes.h"

namespace engine {

class RectTransform;

// Conversions between screen pixels and UI rectangles. Screen points are pixels with the
// origin at the top-left, y down (as Input reports them). The world space of screen-space
// canvases is screen pixels with the origin at the bottom-left, y up; points are projected
// onto a rectangle's plane straight along z, so rotated and scaled rectangles work too.
class UIUtility {
public:
    // A screen point as a world point of screen-space UI, on the plane z = 0.
    static Vector3 ScreenToWorldPoint(Vector2 pScreen);
    // A world point of screen-space UI as a screen point (z is dropped).
    static Vector2 WorldToScreenPoint(Vector3 pWorld);

    // The point of pRect's local space (UI units, relative to its pivot) under a screen point;
    // false when the rectangle is collapsed or seen edge-on, so no point of it lies there.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* pRect, Vector2 pScreen, Vector2& pLocal);
    // The world point on pRect's plane under a screen point; false as above.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* pRect, Vector2 pScreen, Vector3& pWorld);
    // Whether the screen point lies inside pRect (edges included).
    static bool RectangleContainsScreenPoint(const RectTransform* pRect, Vector2 pScreen);

    // The screen-aligned box around pRect's corners: x, y is its top-left corner, in pixels.
    static Rect ScreenRect(const RectTransform* pRect);
    // The centre of pRect on screen.
    static Vector2 ScreenCenter(const RectTransform* pRect);
};

}  // namespace engine
