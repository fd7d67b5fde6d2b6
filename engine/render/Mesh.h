#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {

// An axis-aligned box given by its centre and half-size.
struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};

    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    // The box from pMin to pMax.
    static Bounds FromMinMax(Vector3 pMin, Vector3 pMax) { return {(pMin + pMax) * 0.5f, (pMax - pMin) * 0.5f}; }
    // Grows the box to hold pPoint.
    void Encapsulate(Vector3 pPoint) { *this = FromMinMax(glm::min(min(), pPoint), glm::max(max(), pPoint)); }
    bool Contains(Vector3 pPoint) const {
        return glm::all(glm::lessThanEqual(min(), pPoint)) && glm::all(glm::lessThanEqual(pPoint, max()));
    }
    // The world-space box enclosing this box after pMatrix.
    Bounds Transformed(const Matrix4& pMatrix) const;
};

// Triangle geometry: positions, normals and texture coordinates per vertex, and a list
// of triangles as index triples.
//
// Winding: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to, which
// in this left-handed world is the side from which it appears clockwise. The builders
// below make every triangle face outward and every normal point outward. They centre the
// shape on the origin with its axis along y; texture v grows upward.
class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> indices;
    // A lighter stand-in of the same shape and size, drawn instead of this mesh while it spans
    // fewer than coarseBelowPixels pixels on screen (no stand-in or 0: always this mesh).
    std::shared_ptr<Mesh> coarse;
    float coarseBelowPixels = 0;

    const Bounds& bounds() const { return m_Bounds; }
    // Recomputes bounds from the vertices (builders do this already).
    void RecalculateBounds();
    // Replaces the normals with area-weighted averages of the face normals at each vertex.
    void RecalculateNormals();
    // Removes the triangles whose corners lie on one line (a crease made by repeating a point
    // leaves a strip of them): they draw nothing, yet each costs the driver its set-up. Keeps
    // the vertices, so normals and the look stay the same. Returns how many it removed.
    int RemoveFlatTriangles();
    // Gives back the arrays' spare capacity (builders grow them as they go, up to twice what is
    // used); the contents stay as they are. Call it once a mesh is built, before it is drawn.
    void ShrinkToFit();
    int vertexCount() const { return int(vertices.size()); }
    int triangleCount() const { return int(indices.size() / 3); }
    // Checks that the index count is a multiple of 3, every index names a vertex and the
    // normal and uv arrays are empty or as long as the vertex array. pWhy gets the first fault.
    bool IsValid(std::string* pWhy = nullptr) const;

    // A UV sphere: pSegments around y (at least 3), pRings from pole to pole (at least 2).
    static Mesh Sphere(float pRadius = 0.5f, int pSegments = 24, int pRings = 16);
    // A geodesic sphere: an icosahedron with each face split in four pSubdivisions times
    // (0 to 5; 20 * 4^n triangles). Its triangles are all about the same size, so it is as
    // round as a UV sphere with far fewer of them (subdivision 2: 320 triangles, about as round
    // at the outline as a UV sphere of 24 segments with 720).
    static Mesh Geosphere(float pRadius = 0.5f, int pSubdivisions = 2);
    // A cylinder along y; with pCapped false the ends stay open.
    static Mesh Cylinder(float pRadius = 0.5f, float pHeight = 2.0f, int pSegments = 24, bool pCapped = true);
    // A cup along y: outer and inner walls, a rim at the open top and a floor as thick as
    // the wall (at most half the height) at the closed bottom.
    static Mesh Tube(float pOuterRadius = 0.5f, float pInnerRadius = 0.45f, float pHeight = 2.0f, int pSegments = 24);
    // A cone along y with its tip at the top; with pCapped the base is closed.
    static Mesh Cone(float pRadius = 0.5f, float pHeight = 1.0f, int pSegments = 24, bool pCapped = true);
    // A box with one flat face per side.
    static Mesh Box(Vector3 pSize = Vector3(1));
    // A cylinder with hemispherical ends along y; pHeight is the total height (at least 2 pRadius).
    static Mesh Capsule(float pRadius = 0.5f, float pHeight = 2.0f, int pSegments = 24, int pRings = 8);
    // A ring around y: pMajorRadius to the tube's centre line, pMinorRadius of the tube.
    static Mesh Torus(float pMajorRadius = 0.5f, float pMinorRadius = 0.15f, int pSegments = 32, int pSides = 12);
    // A flat grid in the xz plane facing +y, pSubdivisions quads along each side.
    static Mesh Plane(Vector2 pSize = Vector2(10), int pSubdivisions = 1);

private:
    Bounds m_Bounds;
};

}  // namespace engine
