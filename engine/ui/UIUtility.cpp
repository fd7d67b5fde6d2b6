/*
 * Converts between screen and world by mirroring y at the screen height, and finds points on
 * rectangles by inverting the rectangle's x and y axes. The world-point and hit tests both build
 * on ScreenPointToLocalPointInRectangle and pass its failure on, while the box and centre go the
 * other way, from world points to the screen. A null rectangle gives false or a default result.
 */
#include "engine/ui/UIUtility.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"

namespace engine {

Vector3 UIUtility::ScreenToWorldPoint(Vector2 pScreen) { return {pScreen.x, float(Screen::height()) - pScreen.y, 0}; }

Vector2 UIUtility::WorldToScreenPoint(Vector3 pWorld) { return {pWorld.x, float(Screen::height()) - pWorld.y}; }

bool UIUtility::ScreenPointToLocalPointInRectangle(const RectTransform* pRect, Vector2 pScreen, Vector2& pLocal) {
    if (!pRect) return false;
    // The plane is origin + u * X + v * Y (columns of the world matrix); looking straight
    // along z, solve the 2x2 system of its x and y components for (u, v).
    Matrix4 m = pRect->localToWorldMatrix();
    Vector3 origin(m[3]);
    Vector3 ax(m[0]);
    Vector3 ay(m[1]);
    Vector3 w = ScreenToWorldPoint(pScreen);
    float det = ax.x * ay.y - ay.x * ax.y;
    // Written as a negated comparison so that a NaN determinant is rejected along with a near-zero
    // one.
    if (!(std::fabs(det) > 1e-12f)) return false;
    float dx = w.x - origin.x;
    float dy = w.y - origin.y;
    // Cramer's rule. With X axis (0, 2), Y axis (-2, 0) and offset (-4, 6), det is 4 and the
    // result is (3, 2).
    pLocal = {(dx * ay.y - ay.x * dy) / det, (ax.x * dy - ax.y * dx) / det};
    return std::isfinite(pLocal.x) && std::isfinite(pLocal.y);
}

bool UIUtility::ScreenPointToWorldPointInRectangle(const RectTransform* pRect, Vector2 pScreen, Vector3& pWorld) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(pRect, pScreen, local)) return false;
    pWorld = pRect->TransformPoint(Vector3(local, 0));
    return true;
}

bool UIUtility::RectangleContainsScreenPoint(const RectTransform* pRect, Vector2 pScreen) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(pRect, pScreen, local) && pRect->rect().Contains(local);
}

Rect UIUtility::ScreenRect(const RectTransform* pRect) {
    if (!pRect) return {};
    Vector3 corners[4];
    pRect->GetWorldCorners(corners);
    Vector2 lo = WorldToScreenPoint(corners[0]);
    Vector2 hi = lo;
    for (const Vector3& c : corners) {
        Vector2 s = WorldToScreenPoint(c);
        // Flipping y swaps top and bottom and rotation mixes the corners, so both extremes are
        // taken over all four.
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 UIUtility::ScreenCenter(const RectTransform* pRect) {
    if (!pRect) return {0, 0};
    return WorldToScreenPoint(pRect->TransformPoint(Vector3(pRect->rect().center(), 0)));
}

}  // namespace engine
