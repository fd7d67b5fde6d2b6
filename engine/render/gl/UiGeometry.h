#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/ui/Image.h"

namespace engine {

// How the UI shader colours a vertex's triangle: a texture, the coverage of a glyph atlas,
// or one of the signed-distance shapes (UiMode::Shape + int(SdfShape)).
enum class UiMode { Texture = 0, Glyph = 1, Shape = 2 };

// One vertex of the UI batch. Shape fields are the same on every vertex of a shape.
struct UiVertex {
    Vector3 Position{0, 0, 0};  // world space of the canvas (screen pixels, origin bottom-left)
    Vector2 Uv{0, 0};           // texture coordinates, origin bottom-left
    Vector2 Local{0, 0};        // point in the shape's frame, UI units from its centre
    Vector4 Color{1, 1, 1, 1};  // straight RGBA
    Vector4 Shape{0, 0, 0, 0};  // mode, half width, half height, corner radius
    Vector4 Style{0, 0, 0, 0};  // stroke width (star: inner fraction), outline, shadow blur, gradient
    Vector4 OutlineColor{0, 0, 0, 0};
    Vector4 ShadowColor{0, 0, 0, 0};
    Vector4 Extra{0, 0, 0, 0};  // shadow offset x, y, gloss, star points
};

// Triangles in drawing order.
struct UiMesh {
    std::vector<UiVertex> Vertices;
    std::vector<std::uint32_t> Indices;
    // Empties both arrays, keeping their memory.
    void Clear() {
        Vertices.clear();
        Indices.clear();
    }
};

// How points of a graphic's rectangle become vertices: where they go in the world, which
// texture coordinates they take and where they lie in the shape's frame.
struct UiBrush {
    Matrix4 ToWorld{1.0f};
    // The local rectangle the texture rectangle UvRect is stretched over.
    Rect MapRect{0, 0, 1, 1};
    Rect UvRect{0, 0, 1, 1};
    // The shape's centre in local space and its turn (degrees counter-clockwise).
    Vector2 ShapeCenter{0, 0};
    float ShapeRotation = 0;
    // Colour and shape fields copied into every vertex.
    UiVertex Proto;
};

// The geometry of UI images, free of any graphics device.
class UiGeometry {
public:
    // One part of a sliced image: its rectangle in local space and in texture coordinates.
    struct Cell {
        Rect Local;
        Rect Uv;
        // The middle part of a sliced image (tiled images repeat it).
        bool Middle = false;
    };
    // The parts of a sliced image over pRect: corners keep their border size (in local units:
    // left, bottom, right, top), edges stretch one way, the middle both ways. Borders wider or
    // taller than the rectangle shrink in proportion. Empty parts are left out, and the middle
    // too when pFillCenter is off.
    static std::vector<Cell> SlicedCells(Rect pRect, Vector4 pBorder, Rect pUv, Vector4 pUvBorder, bool pFillCenter);

    // Copies of a tile of pTile local units (texture rectangle pUv) laid over pRect from its
    // bottom-left corner; the last row and column are cut to fit, texture included. When more
    // than pMaxTiles would be needed, one stretched cell is returned instead.
    static std::vector<Cell> TiledCells(Rect pRect, Vector2 pTile, Rect pUv, int pMaxTiles = 4096);

    // The shown part of a filled image over pRect as convex polygons (counter-clockwise).
    // Origins: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 90 corners 0
    // bottom-left, 1 top-left, 2 top-right, 3 bottom-right; radial 180 edges 0 bottom, 1 left,
    // 2 top, 3 right; radial 360 start 0 bottom, 1 right, 2 top, 3 left. Radial fills sweep
    // angles of the rectangle's own square frame, so half the amount covers half the area.
    static std::vector<std::vector<Vector2>> FillPolygons(Rect pRect, FillMethod pMethod, float pAmount, int pOrigin,
                                                          bool pClockwise);

    // A rectangle of pRect's size fitted inside it keeping pAspect (width over height), centred.
    static Rect FitAspect(Rect pRect, float pAspect);

    // Appends a convex polygon in local space as a triangle fan.
    static void AddPolygon(UiMesh& pMesh, const UiBrush& pBrush, std::span<const Vector2> pPolygon);
    // Appends a rectangle in local space as two triangles.
    static void AddRect(UiMesh& pMesh, const UiBrush& pBrush, Rect pRect);
    // Area of a simple polygon (positive when counter-clockwise).
    static float Area(std::span<const Vector2> pPolygon);
};

}  // namespace engine
