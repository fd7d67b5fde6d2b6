/*
 * Computes the rectangles and polygons that UI images are made of and appends them to a mesh.
 * SlicedCells and TiledCells cut a rectangle into cells with matching texture rectangles, while
 * FillPolygons cuts a unit square to the filled share and then stretches the result over the
 * target. AddPolygon is where vertices are made: it applies the brush's transform, texture mapping
 * and shape frame to each point, and AddRect goes through it. The functions keep no state between
 * calls.
 */
#include "engine/render/gl/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Keeps the part of a convex polygon where dot(pNormal, p - pPoint) >= 0.
std::vector<Vector2> ClipHalfPlane(const std::vector<Vector2>& pPolygon, Vector2 pPoint, Vector2 pNormal) {
    std::vector<Vector2> out;
    size_t n = pPolygon.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = pPolygon[i], b = pPolygon[(i + 1) % n];
        float da = glm::dot(pNormal, a - pPoint), db = glm::dot(pNormal, b - pPoint);
        if (da >= 0) out.push_back(a);
        // The edge crosses the line, so da and db lie on different sides and da - db cannot be
        // zero. With da = 3 and db = -1 the new point is three quarters of the way to b. A corner
        // exactly on the line may be added twice, which gives a triangle without area.
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

Vector2 Direction(float pDegrees) {
    float r = pDegrees * kPi / 180.0f;
    return {std::cos(r), std::sin(r)};
}

// The unit square cut to the wedge from pCenter between two directions at most 90 degrees
// apart, pFrom counter-clockwise to pTo.
std::vector<Vector2> Wedge(Vector2 pCenter, float pFrom, float pTo) {
    std::vector<Vector2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vector2 a = Direction(pFrom), b = Direction(pTo);
    // Inside means left of the ray at pFrom and right of the ray at pTo.
    square = ClipHalfPlane(square, pCenter, {-a.y, a.x});
    // Two half planes describe a wedge only while it is narrower than 180 degrees, which is why
    // RadialFill works in pieces of about 90.
    return ClipHalfPlane(square, pCenter, {b.y, -b.x});
}

std::vector<std::vector<Vector2>> RadialFill(Vector2 pCenter, float pStart, float pSweep, bool pClockwise,
                                             float pAmount) {
    std::vector<std::vector<Vector2>> out;
    float total = pSweep * pAmount;
    // Counter-clockwise from the start; a clockwise fill is the same wedge mirrored.
    float from = pClockwise ? pStart - total : pStart;
    // Pieces have equal angles: 100 degrees become two of 50. The small subtraction keeps rounding
    // just above a multiple of 90 from adding a piece, and it also means that a sweep under about
    // 0.009 degrees yields nothing.
    int pieces = int(std::ceil(total / 90.0f - 1e-4f));
    for (int i = 0; i < pieces; ++i) {
        float a = from + total * float(i) / float(pieces);
        float b = from + total * float(i + 1) / float(pieces);
        std::vector<Vector2> poly = Wedge(pCenter, a, b);
        if (poly.size() >= 3 && UiGeometry::Area(poly) > 1e-7f) out.push_back(std::move(poly));
    }
    return out;
}

}  // namespace

std::vector<UiGeometry::Cell> UiGeometry::SlicedCells(Rect pRect, Vector4 pBorder, Rect pUv, Vector4 pUvBorder,
                                                      bool pFillCenter) {
    Vector4 b = glm::max(pBorder, Vector4(0));
    // Borders of 8 and 12 on a width of 10 are scaled by 0.5 to 4 and 6, which leaves no middle
    // column. The texture borders are not scaled, so the corners still show their whole part of
    // the image, squeezed.
    if (b.x + b.z > pRect.width && b.x + b.z > 0) {
        float k = pRect.width / (b.x + b.z);
        b.x *= k;
        b.z *= k;
    }
    if (b.y + b.w > pRect.height && b.y + b.w > 0) {
        float k = pRect.height / (b.y + b.w);
        b.y *= k;
        b.w *= k;
    }
    // Four cut positions on each axis bound three columns and three rows. The texture cuts below
    // use the same indices, so cell (row, col) takes matching ranges from both.
    const float xs[4] = {pRect.x, pRect.x + b.x, pRect.xMax() - b.z, pRect.xMax()};
    const float ys[4] = {pRect.y, pRect.y + b.y, pRect.yMax() - b.w, pRect.yMax()};
    const float us[4] = {pUv.x, pUv.x + pUvBorder.x, pUv.xMax() - pUvBorder.z, pUv.xMax()};
    const float vs[4] = {pUv.y, pUv.y + pUvBorder.y, pUv.yMax() - pUvBorder.w, pUv.yMax()};
    std::vector<Cell> cells;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !pFillCenter) continue;
            float w = xs[col + 1] - xs[col], h = ys[row + 1] - ys[row];
            if (w <= 0 || h <= 0) continue;
            cells.push_back({{xs[col], ys[row], w, h},
                             {us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]},
                             row == 1 && col == 1});
        }
    return cells;
}

std::vector<UiGeometry::Cell> UiGeometry::TiledCells(Rect pRect, Vector2 pTile, Rect pUv, int pMaxTiles) {
    std::vector<Cell> cells;
    if (pRect.width <= 0 || pRect.height <= 0) return cells;
    // The negated comparisons also catch NaN. The tile count is worked out in float, so a huge
    // rectangle with a tiny tile cannot overflow an integer before it is compared with the limit.
    if (!(pTile.x > 0) || !(pTile.y > 0) ||
        std::ceil(pRect.width / pTile.x) * std::ceil(pRect.height / pTile.y) > float(pMaxTiles)) {
        cells.push_back({pRect, pUv, true});
        return cells;
    }
    // The tolerance stops rounding in the running sum from adding a sliver of a tile at the far
    // edge.
    for (float y = 0; y < pRect.height - 1e-4f; y += pTile.y)
        for (float x = 0; x < pRect.width - 1e-4f; x += pTile.x) {
            // A width of 100 with tiles of 40 gives 40, 40 and 20, and the last cell takes half of
            // the tile's texture width so that its image is cut, not squeezed.
            float w = std::min(pTile.x, pRect.width - x), h = std::min(pTile.y, pRect.height - y);
            cells.push_back({{pRect.x + x, pRect.y + y, w, h},
                             {pUv.x, pUv.y, pUv.width * w / pTile.x, pUv.height * h / pTile.y},
                             true});
        }
    return cells;
}

std::vector<std::vector<Vector2>> UiGeometry::FillPolygons(Rect pRect, FillMethod pMethod, float pAmount, int pOrigin,
                                                           bool pClockwise) {
    // NaN and infinite amounts count as 0, which leaves the result empty.
    float amount = std::clamp(std::isfinite(pAmount) ? pAmount : 0.0f, 0.0f, 1.0f);
    std::vector<std::vector<Vector2>> unit;
    if (amount > 0) {
        switch (pMethod) {
            case FillMethod::Horizontal:
            case FillMethod::Vertical: {
                bool fromEnd = (pOrigin & 1) != 0;
                float lo = fromEnd ? 1 - amount : 0, hi = fromEnd ? 1 : amount;
                if (pMethod == FillMethod::Horizontal)
                    unit.push_back({{lo, 0}, {hi, 0}, {hi, 1}, {lo, 1}});
                else
                    unit.push_back({{0, lo}, {1, lo}, {1, hi}, {0, hi}});
                break;
            }
            case FillMethod::Radial90: {
                static const Vector2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                static const float kInward[4] = {45, -45, -135, 135};
                int o = pOrigin & 3;
                // kInward points from the corner to the square's centre, and the fill starts 45
                // degrees to one side of it. For corner 0 clockwise the start is 90 degrees, and
                // an amount of 0.5 covers 45 to 90, the part along the left side.
                unit = RadialFill(kCorners[o], kInward[o] + (pClockwise ? 45.0f : -45.0f), 90, pClockwise, amount);
                break;
            }
            case FillMethod::Radial180: {
                static const Vector2 kEdges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
                static const float kInward[4] = {90, 0, -90, 180};
                int o = pOrigin & 3;
                unit = RadialFill(kEdges[o], kInward[o] + (pClockwise ? 90.0f : -90.0f), 180, pClockwise, amount);
                break;
            }
            case FillMethod::Radial360: {
                // Origin 2 clockwise with an amount of 0.25 starts at 90 degrees and covers 0 to
                // 90, the top right quarter.
                static const float kStart[4] = {-90, 0, 90, 180};
                unit = RadialFill({0.5f, 0.5f}, kStart[pOrigin & 3], 360, pClockwise, amount);
                break;
            }
        }
    }
    for (auto& poly : unit)
        for (Vector2& p : poly) p = {pRect.x + p.x * pRect.width, pRect.y + p.y * pRect.height};
    return unit;
}

Rect UiGeometry::FitAspect(Rect pRect, float pAspect) {
    if (!(pAspect > 0) || !(pRect.height > 0)) return pRect;
    float w = pRect.width, h = pRect.height;
    // Fitting aspect 1 into 200 by 100 shrinks the width to 100 and moves the result 50 to the
    // right.
    if (w / h > pAspect)
        w = h * pAspect;
    else
        h = w / pAspect;
    return {pRect.x + (pRect.width - w) * 0.5f, pRect.y + (pRect.height - h) * 0.5f, w, h};
}

void UiGeometry::AddPolygon(UiMesh& pMesh, const UiBrush& pBrush, std::span<const Vector2> pPolygon) {
    if (pPolygon.size() < 3) return;
    // Indices count from the start of the whole mesh, so the vertex count has to be read before
    // this polygon's points go in.
    auto base = std::uint32_t(pMesh.Vertices.size());
    float c = 1, s = 0;
    if (pBrush.ShapeRotation != 0) {
        // The angle is negated because points are turned into the shape's frame, the reverse of
        // turning the shape itself.
        float r = -pBrush.ShapeRotation * kPi / 180.0f;
        c = std::cos(r);
        s = std::sin(r);
    }
    for (Vector2 p : pPolygon) {
        UiVertex v = pBrush.Proto;
        v.Position = Vector3(pBrush.ToWorld * Vector4(p, 0, 1));
        Vector2 t = p - Vector2(pBrush.MapRect.x, pBrush.MapRect.y);
        // A map rectangle without width or height would divide by zero; its points take the near
        // edge of the texture instead. Points outside MapRect are not clamped and get coordinates
        // beyond UvRect.
        t.x = pBrush.MapRect.width != 0 ? t.x / pBrush.MapRect.width : 0;
        t.y = pBrush.MapRect.height != 0 ? t.y / pBrush.MapRect.height : 0;
        v.Uv = {pBrush.UvRect.x + t.x * pBrush.UvRect.width, pBrush.UvRect.y + t.y * pBrush.UvRect.height};
        Vector2 d = p - pBrush.ShapeCenter;
        v.Local = {d.x * c - d.y * s, d.x * s + d.y * c};
        pMesh.Vertices.push_back(v);
    }
    // A polygon of n points gives n - 2 triangles around its first point, which covers it
    // correctly because it is convex.
    for (std::uint32_t i = 1; i + 1 < pPolygon.size(); ++i) {
        pMesh.Indices.push_back(base);
        pMesh.Indices.push_back(base + i);
        pMesh.Indices.push_back(base + i + 1);
    }
}

void UiGeometry::AddRect(UiMesh& pMesh, const UiBrush& pBrush, Rect pRect) {
    const Vector2 quad[4] = {{pRect.x, pRect.y}, {pRect.xMax(), pRect.y}, {pRect.xMax(), pRect.yMax()},
                             {pRect.x, pRect.yMax()}};
    AddPolygon(pMesh, pBrush, quad);
}

float UiGeometry::Area(std::span<const Vector2> pPolygon) {
    float twice = 0;
    for (size_t i = 0; i < pPolygon.size(); ++i) {
        Vector2 a = pPolygon[i], b = pPolygon[(i + 1) % pPolygon.size()];
        // Sums the cross products of neighbouring corners, twice the signed area. The unit square
        // taken counter-clockwise gives 2, hence 1 after halving, and an empty polygon gives 0.
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

}  // namespace engine
