/*
 * Builds triangle meshes for basic solids and keeps mesh data consistent. The round solids other
 * than Geosphere describe a profile as bands of points and let Revolve sweep it around the y axis;
 * Geosphere, Box and Plane write their vertices directly. Sizes and counts are checked first, with
 * bad values replaced and logged, so a builder still returns a mesh. Each builder ends in Finish,
 * which names the mesh, computes its bounds and trims its arrays. Code that edits the vertices
 * afterwards has to call RecalculateBounds itself, because the bounds are stored and not derived
 * on demand.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

constexpr float Pi = 3.14159265358979f;

// A point of a revolution profile in the (radius, height) half-plane, with the profile's
// outward normal there and the texture v coordinate.
struct ProfilePoint {
    float r, y;
    // The normal is given in the half-plane too: Revolve spreads nr over x and z by the sweep
    // angle and keeps ny as it is.
    float nr, ny;
    float v;
};

// A run of profile points joined into one smooth band; bands meet at hard edges. A flat
// band (a disc or ring) takes planar texture coordinates.
struct Band {
    // Triangles come from neighbouring pairs, so a band needs at least two points to show
    // anything.
    std::vector<ProfilePoint> points;
    // When set, Revolve computes the texture coordinates from x and z and ignores the points' v.
    bool planar = false;
};

// Sweeps each band around the y axis. Walking a band from point to point, its outward
// normal must lie on the clockwise side, (t.y, -t.x) for the tangent t in (r, y);
// triangles (a, b, c) then satisfy cross(b - a, c - a) pointing outward. Zero-radius
// points are poles: the triangles that would collapse there are left out.
void Revolve(Mesh& pMesh, const std::vector<Band>& pBands, int pSegments, float pPlanarRadius) {
    for (const Band& band : pBands) {
        // A pole gets one vertex per segment (texture u at the segment's middle), other
        // points one per column with the seam column doubled for the texture wrap.
        std::vector<std::uint32_t> start;
        // start[i] is the index of point i's first vertex. Bands append to the mesh without
        // sharing vertices, so two bands meeting at the same ring keep separate normals and the
        // edge stays sharp.
        for (const ProfilePoint& p : band.points) {
            start.push_back(std::uint32_t(pMesh.vertices.size()));
            // The test is exact, so a builder must store a true 0 for a pole. A tiny leftover
            // radius would count as a ring and give sliver triangles.
            bool pole = p.r == 0;
            // With 24 segments a ring has 25 vertices, the last at the place of the first but with
            // u = 1 instead of 0, while a pole has 24.
            int columns = pole ? pSegments : pSegments + 1;
            for (int j = 0; j < columns; ++j) {
                float u = (float(j) + (pole ? 0.5f : 0.0f)) / float(pSegments);
                float theta = 2.0f * Pi * u;
                float c = std::cos(theta), s = std::sin(theta);
                pMesh.vertices.emplace_back(p.r * c, p.y, p.r * s);
                // At a cone's tip nr isn't 0, so each tip vertex leans towards the middle of its
                // own segment. One shared tip vertex couldn't do that.
                pMesh.normals.push_back(glm::normalize(Vector3(p.nr * c, p.ny, p.nr * s)));
                // Planar mapping puts the axis at (0.5, 0.5) and a point at pPlanarRadius on the
                // edge of the 0 to 1 square. With radius 2, x = 1 and z = 0 give (0.75, 0.5).
                if (band.planar)
                    pMesh.uvs.emplace_back(0.5f + 0.5f * p.r * c / pPlanarRadius, 0.5f + 0.5f * p.r * s / pPlanarRadius);
                else
                    pMesh.uvs.emplace_back(u, p.v);
            }
        }
        for (size_t i = 0; i + 1 < band.points.size(); ++i) {
            bool lowPole = band.points[i].r == 0;
            bool highPole = band.points[i + 1].r == 0;
            // Both points lie on the axis, so the strip between them has no area.
            if (lowPole && highPole) continue;
            for (int j = 0; j < pSegments; ++j) {
                // A pole has no column pSegments, so its vertex is picked by the segment j
                // whatever column k is asked for.
                auto low = [&](int k) { return start[i] + std::uint32_t(lowPole ? j : k); };
                auto high = [&](int k) { return start[i + 1] + std::uint32_t(highPole ? j : k); };
                // Quad a (low, j), b (high, j), c (low, j+1), d (high, j+1); a pole
                // collapses one of its two triangles.
                if (!lowPole) pMesh.indices.insert(pMesh.indices.end(), {low(j), high(j), low(j + 1)});
                // For 24 segments and 16 rings, a sphere gets 24 * 2 triangles in each of its 14
                // inner strips and 24 in each of the two pole strips, 720 in all.
                if (!highPole) pMesh.indices.insert(pMesh.indices.end(), {high(j), high(j + 1), low(j + 1)});
            }
        }
    }
}

// Returns pValue if it is above 0 and finite, otherwise logs and returns pFallback. NaN fails the
// first comparison and infinity the second, so neither reaches the vertex arithmetic.
float Positive(const char* pWhat, float pValue, float pFallback) {
    if (pValue > 0 && std::isfinite(pValue)) return pValue;
    Log::Warning(std::string("mesh ") + pWhat + " must be positive, got " + std::to_string(pValue) + "; using " +
                 std::to_string(pFallback));
    return pFallback;
}

// Raises a count that is too small to pMin and logs it. There is no upper limit here, so a huge
// count costs memory accordingly.
int AtLeast(const char* pWhat, int pValue, int pMin) {
    if (pValue >= pMin) return pValue;
    Log::Warning(std::string("mesh ") + pWhat + " must be at least " + std::to_string(pMin) + ", got " +
                 std::to_string(pValue));
    return pMin;
}

// The last step of each builder. The mesh comes in by value and is moved through, so callers pass
// it with std::move to avoid copying the arrays.
Mesh Finish(Mesh pMesh, const char* pName) {
    pMesh.name = pName;
    pMesh.RecalculateBounds();
    pMesh.ShrinkToFit();
    return pMesh;
}

// A flat band from radius pFrom to pTo at height pY facing up (pUp) or down.
Band Disc(float pFrom, float pTo, float pY, bool pUp) {
    // pUp sets just the normal; the triangles' facing follows from the walking direction. The two
    // must agree: outward (pFrom below pTo) for a disc facing down, inward for one facing up.
    float ny = pUp ? 1.0f : -1.0f;
    return {{{pFrom, pY, 0, ny, 0}, {pTo, pY, 0, ny, 1}}, true};
}

}  // namespace

// Moves the eight corners and boxes them again, so the result can be looser than the shape inside.
// A cube of half-size 0.5 turned 45 degrees about y gets x and z half-sizes of about 0.707. The w
// component is dropped without dividing, so the matrix must be affine.
Bounds Bounds::Transformed(const Matrix4& pMatrix) const {
    Vector3 lo = min(), hi = max();
    Bounds out;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the low or high side per axis: i = 5 (binary 101) is high x, low y,
        // high z.
        Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        Vector3 w(pMatrix * Vector4(corner, 1.0f));
        // The first corner starts the box. Growing the default box instead would pull the origin
        // into the result.
        if (i == 0)
            out = {w, Vector3(0)};
        else
            out.Encapsulate(w);
    }
    return out;
}

// The requests are not binding on the library, and a reallocation invalidates pointers and
// iterators into the arrays. The coarse mesh is left alone.
void Mesh::ShrinkToFit() {
    vertices.shrink_to_fit();
    normals.shrink_to_fit();
    uvs.shrink_to_fit();
    indices.shrink_to_fit();
}

// Reads the positions and not the indices, so a vertex no triangle uses still widens the box. An
// empty mesh gets a zero-sized box at the origin.
void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        m_Bounds = {};
        return;
    }
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const Vector3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_Bounds = Bounds::FromMinMax(lo, hi);
}

// Averages per index, not per position: vertices doubled at a hard edge or texture seam each
// gather just their own triangles. Existing normals are discarded.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0));
    // The bound i + 2 leaves out an incomplete triple at the end.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The cross product's length is twice the triangle's area, so adding it before normalising
        // gives larger triangles more weight.
        Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) {
        float len = glm::length(n);
        // A vertex without triangles, or whose face normals cancel out, gets an upward normal
        // instead of a division by zero.
        n = len > 0 ? n / len : Vector3(0, 1, 0);
    }
}

int Mesh::RemoveFlatTriangles() {
    // A broken mesh is left as it is, for IsValid to report.
    if (!IsValid()) return 0;
    // kept is the write position and never passes i, so compacting in place can't overwrite a
    // triple that hasn't been read yet. The order of the remaining triangles is preserved.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Exactly flat only: a repeated point gives the very same coordinates, and a thin
        // real sliver must stay.
        if (glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]) == Vector3(0)) continue;
        indices[kept++] = a;
        indices[kept++] = b;
        indices[kept++] = c;
    }
    // With 12 indices and one flat triangle, kept ends at 9 and the result is (12 - 9) / 3 = 1.
    int removed = int((indices.size() - kept) / 3);
    indices.resize(kept);
    return removed;
}

// Stops at the first fault and leaves pWhy untouched on success. A mesh with no vertices and no
// indices passes, so callers that need triangles must test for them as well.
bool Mesh::IsValid(std::string* pWhy) const {
    auto fail = [pWhy](std::string pText) {
        if (pWhy) *pWhy = std::move(pText);
        return false;
    };
    if (indices.size() % 3 != 0) return fail("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size())
            return fail("index " + std::to_string(indices[i]) + " at " + std::to_string(i) + " is past the " +
                        std::to_string(vertices.size()) + " vertices");
    if (!normals.empty() && normals.size() != vertices.size()) return fail("normal count differs from vertex count");
    if (!uvs.empty() && uvs.size() != vertices.size()) return fail("uv count differs from vertex count");
    return true;
}

// Walks the profile from the south pole (phi = -90 degrees) to the north pole, which puts the
// outward normal on the clockwise side as Revolve needs. On a unit sphere the normal equals the
// position, hence c and sin(phi) serve as both.
Mesh Mesh::Sphere(float pRadius, int pSegments, int pRings) {
    float r = Positive("sphere radius", pRadius, 0.5f);
    int segments = AtLeast("sphere segments", pSegments, 3);
    int rings = AtLeast("sphere rings", pRings, 2);
    Band band;
    for (int i = 0; i <= rings; ++i) {
        float phi = -0.5f * Pi + Pi * float(i) / float(rings);
        // The float cosine of a quarter turn is not exactly 0, so the ends are set to 0 for
        // Revolve to see them as poles.
        float c = i == 0 || i == rings ? 0.0f : std::cos(phi);
        band.points.push_back({r * c, r * std::sin(phi), c, std::sin(phi), float(i) / float(rings)});
    }
    Mesh mesh;
    Revolve(mesh, {band}, segments, r);
    return Finish(std::move(mesh), "Sphere");
}

// Works on unit directions until the end, where each point serves as the normal and, times r, as
// the position. Each level splits the edges and pushes the middles out to the sphere.
Mesh Mesh::Geosphere(float pRadius, int pSubdivisions) {
    float r = Positive("geosphere radius", pRadius, 0.5f);
    int levels = pSubdivisions;
    if (levels < 0 || levels > 5) {
        levels = std::clamp(levels, 0, 5);
        Log::Warning("mesh geosphere subdivisions must lie between 0 and 5, got " + std::to_string(pSubdivisions) +
                     "; using " + std::to_string(levels));
    }
    // The icosahedron: three golden rectangles.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3& p : points) p = glm::normalize(p);
    std::vector<std::array<std::uint32_t, 3>> faces = {
        {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int level = 0; level < levels; ++level) {
        // Two faces share each edge, so the map hands the second one the middle made for the
        // first. Without it the points would double up along the edges. One level turns 12 points
        // and 30 edges into 42 points.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
        auto middle = [&](std::uint32_t pA, std::uint32_t pB) {
            // Ordering the pair makes the edge (3, 7) the same key as (7, 3), since neighbouring
            // faces run along it in opposite directions.
            auto key = std::minmax(pA, pB);
            auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            points.push_back(glm::normalize(points[pA] + points[pB]));
            return middles[key] = std::uint32_t(points.size() - 1);
        };
        std::vector<std::array<std::uint32_t, 3>> finer;
        finer.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            // Three corner triangles and the central one, listed in the parent's turning
            // direction.
            std::uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        faces = std::move(finer);
    }
    Mesh mesh;
    // The angle around y mapped to 0 to 1: +x gives 0.5, and the seam where u jumps from 1 to 0
    // lies on the -x side.
    auto u = [](Vector3 pDir) { return 0.5f + std::atan2(pDir.z, pDir.x) / (2.0f * Pi); };
    for (const Vector3& p : points) {
        mesh.vertices.push_back(p * r);
        mesh.normals.push_back(p);
        // Rounding can push a unit vector's y slightly past 1, where asin would return NaN.
        mesh.uvs.emplace_back(u(p), 0.5f + std::asin(std::clamp(p.y, -1.0f, 1.0f)) / Pi);
    }
    // Triangles that straddle the texture seam get copies of their low-u corners at u + 1,
    // so the texture wraps instead of running backwards across the triangle.
    std::map<std::uint32_t, std::uint32_t> wrapped;
    // f is a copy, so swapping or redirecting its corners leaves the faces list unchanged.
    for (auto f : faces) {
        Vector3 a = points[f[0]], b = points[f[1]], c = points[f[2]];
        // Outward: cross(b - a, c - a) along the face's direction from the centre.
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0) std::swap(f[1], f[2]);
        float lo = 1, hi = 0;
        for (std::uint32_t i : f) {
            lo = std::min(lo, mesh.uvs[i].x);
            hi = std::max(hi, mesh.uvs[i].x);
        }
        // Corners at u = 0.95, 0.98 and 0.03 spread over 0.95, which marks a seam crossing. The
        // third one is replaced by a copy at 1.03, bringing the spread down to 0.08.
        if (hi - lo > 0.5f) {
            for (std::uint32_t& i : f) {
                if (mesh.uvs[i].x >= 0.5f) continue;
                // One copy per vertex is enough: later seam triangles using the same corner find
                // it here.
                auto found = wrapped.find(i);
                if (found == wrapped.end()) {
                    mesh.vertices.push_back(mesh.vertices[i]);
                    mesh.normals.push_back(mesh.normals[i]);
                    mesh.uvs.emplace_back(mesh.uvs[i].x + 1.0f, mesh.uvs[i].y);
                    found = wrapped.emplace(i, std::uint32_t(mesh.vertices.size() - 1)).first;
                }
                i = found->second;
            }
        }
        mesh.indices.insert(mesh.indices.end(), f.begin(), f.end());
    }
    return Finish(std::move(mesh), "Geosphere");
}

// The side and the caps are separate bands with their own rim vertices, so the edges shade
// sharply. With caps and 24 segments there are 96 triangles.
Mesh Mesh::Cylinder(float pRadius, float pHeight, int pSegments, bool pCapped) {
    float r = Positive("cylinder radius", pRadius, 0.5f);
    float h = Positive("cylinder height", pHeight, 2.0f) * 0.5f;
    int segments = AtLeast("cylinder segments", pSegments, 3);
    std::vector<Band> bands;
    if (pCapped) bands.push_back(Disc(0, r, -h, false));
    bands.push_back({{{r, -h, 1, 0, 0}, {r, h, 1, 0, 1}}});
    if (pCapped) bands.push_back(Disc(r, 0, h, true));
    Mesh mesh;
    Revolve(mesh, bands, segments, r);
    return Finish(std::move(mesh), "Cylinder");
}

Mesh Mesh::Tube(float pOuterRadius, float pInnerRadius, float pHeight, int pSegments) {
    float outer = Positive("tube outer radius", pOuterRadius, 0.5f);
    float inner = pInnerRadius;
    // Written as a negated test so that NaN also lands in the fallback.
    if (!(inner > 0 && inner < outer)) {
        Log::Warning("mesh tube inner radius must lie between 0 and the outer radius " + std::to_string(outer) +
                     ", got " + std::to_string(pInnerRadius) + "; using 90% of the outer radius");
        inner = outer * 0.9f;
    }
    float h = Positive("tube height", pHeight, 2.0f) * 0.5f;
    int segments = AtLeast("tube segments", pSegments, 3);
    // The floor is as thick as the wall but at most h. Radii 0.5 and 0.45 with height 2 put it at
    // -1 + 0.05 = -0.95; radii 1 and 0.2 with height 1 stop at h = 0.5, so at y = 0.
    float floorY = -h + std::min(outer - inner, h);
    // The profile runs from the bottom centre outwards, up the outside, in over the rim, down the
    // inside and back to the axis. Reversing a band would turn its triangles against its normals.
    std::vector<Band> bands{
        Disc(0, outer, -h, false),
        {{{outer, -h, 1, 0, 0}, {outer, h, 1, 0, 1}}},
        Disc(outer, inner, h, true),
        {{{inner, h, -1, 0, 1}, {inner, floorY, -1, 0, 0}}},
        Disc(inner, 0, floorY, true),
    };
    Mesh mesh;
    Revolve(mesh, bands, segments, outer);
    return Finish(std::move(mesh), "Tube");
}

Mesh Mesh::Cone(float pRadius, float pHeight, int pSegments, bool pCapped) {
    float r = Positive("cone radius", pRadius, 0.5f);
    float height = Positive("cone height", pHeight, 1.0f);
    float h = height * 0.5f;
    int segments = AtLeast("cone segments", pSegments, 3);
    float slant = std::sqrt(r * r + height * height);
    // The side's normal is perpendicular to its slope: radius 3 and height 4 give slant 5 and
    // normal (0.8, 0.6), whose dot product with the slope (-3, 4) is 0.
    float nr = height / slant, ny = r / slant;
    std::vector<Band> bands;
    if (pCapped) bands.push_back(Disc(0, r, -h, false));
    bands.push_back({{{r, -h, nr, ny, 0}, {0, h, nr, ny, 1}}});
    Mesh mesh;
    Revolve(mesh, bands, segments, r);
    return Finish(std::move(mesh), "Cone");
}

Mesh Mesh::Box(Vector3 pSize) {
    Vector3 half(Positive("box width", pSize.x, 1.0f), Positive("box height", pSize.y, 1.0f),
                 Positive("box depth", pSize.z, 1.0f));
    half *= 0.5f;
    Mesh mesh;
    // Each row holds a face's outward normal and the direction in which its u grows.
    const Vector3 faces[6][2] = {
        {{1, 0, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {-1, 0, 0}},  {{0, 0, -1}, {1, 0, 0}},
    };
    for (const auto& face : faces) {
        Vector3 n = face[0], u = face[1];
        Vector3 v = glm::cross(n, u);  // so that cross(u, v) == n
        // Each face has four vertices of its own, 24 in all, so the normals stay flat and the
        // edges sharp.
        auto base = std::uint32_t(mesh.vertices.size());
        const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (Vector2 c : corners) {
            // The sum is a corner of the cube from -1 to 1, then scaled per axis. For size (2, 4,
            // 6) the +x face's first corner is (1, 1, -1) * (1, 2, 3) = (1, 2, -3).
            mesh.vertices.push_back((n + u * c.x + v * c.y) * half);
            mesh.normals.push_back(n);
            mesh.uvs.emplace_back(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f);
        }
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return Finish(std::move(mesh), "Box");
}

Mesh Mesh::Capsule(float pRadius, float pHeight, int pSegments, int pRings) {
    float r = Positive("capsule radius", pRadius, 0.5f);
    float height = Positive("capsule height", pHeight, 2.0f);
    if (height < 2 * r) {
        Log::Warning("mesh capsule height " + std::to_string(height) + " is below its diameter; using the diameter");
        height = 2 * r;
    }
    int segments = AtLeast("capsule segments", pSegments, 3);
    int rings = AtLeast("capsule rings", pRings, 1);
    // Distance of each hemisphere's centre from the origin. It is exactly 0 when the height was
    // raised to the diameter, which the equality test in the loop relies on.
    float offset = height * 0.5f - r;
    Band band;
    // Both halves go into one band, so the strip between their equator rings becomes the straight
    // wall and shades smoothly into the ends.
    for (int half = 0; half < 2; ++half) {
        float centre = half == 0 ? -offset : offset;
        // Without a straight part the two halves share their equator ring.
        for (int i = half == 1 && offset == 0 ? 1 : 0; i <= rings; ++i) {
            float phi = half == 0 ? -0.5f * Pi + 0.5f * Pi * float(i) / float(rings) : 0.5f * Pi * float(i) / float(rings);
            bool pole = (half == 0 && i == 0) || (half == 1 && i == rings);
            float c = pole ? 0.0f : std::cos(phi);
            float y = centre + r * std::sin(phi);
            // v follows the height, not the arc length. With radius 0.5 and height 2 the equators
            // lie at y = -0.5 and 0.5, giving v = 0.25 and 0.75.
            band.points.push_back({r * c, y, c, std::sin(phi), (y + height * 0.5f) / height});
        }
    }
    Mesh mesh;
    Revolve(mesh, {band}, segments, r);
    return Finish(std::move(mesh), "Capsule");
}

Mesh Mesh::Torus(float pMajorRadius, float pMinorRadius, int pSegments, int pSides) {
    float major = Positive("torus major radius", pMajorRadius, 0.5f);
    float minor = pMinorRadius;
    if (!(minor > 0 && minor < major)) {
        Log::Warning("mesh torus minor radius must lie between 0 and the major radius " + std::to_string(major) +
                     ", got " + std::to_string(pMinorRadius) + "; using 30% of the major radius");
        minor = major * 0.3f;
    }
    int segments = AtLeast("torus segments", pSegments, 3);
    int sides = AtLeast("torus sides", pSides, 3);
    Band band;
    // The last point returns to the place of the first but with v = 1, so the texture closes
    // around the tube. As minor is below major, no radius reaches 0 and there are no poles.
    for (int i = 0; i <= sides; ++i) {
        float phi = 2.0f * Pi * float(i) / float(sides);
        float c = std::cos(phi), s = std::sin(phi);
        band.points.push_back({major + minor * c, minor * s, c, s, float(i) / float(sides)});
    }
    Mesh mesh;
    Revolve(mesh, {band}, segments, major + minor);
    return Finish(std::move(mesh), "Torus");
}

Mesh Mesh::Plane(Vector2 pSize, int pSubdivisions) {
    Vector2 size(Positive("plane width", pSize.x, 10.0f), Positive("plane depth", pSize.y, 10.0f));
    int n = AtLeast("plane subdivisions", pSubdivisions, 1);
    Mesh mesh;
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i <= n; ++i) {
            Vector2 t(float(i) / float(n), float(k) / float(n));
            mesh.vertices.emplace_back((t.x - 0.5f) * size.x, 0.0f, (t.y - 0.5f) * size.y);
            mesh.normals.emplace_back(0, 1, 0);
            mesh.uvs.push_back(t);
        }
    // Vertices lie row by row, n + 1 to a row: with n = 2, at(1, 2) is 2 * 3 + 1 = 7.
    auto at = [n](int i, int k) { return std::uint32_t(k * (n + 1) + i); };
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) {
            std::uint32_t p0 = at(i, k), p1 = at(i + 1, k), p2 = at(i + 1, k + 1), p3 = at(i, k + 1);
            // p0, p2, p1 and not p0, p1, p2: with x to the right and z forward, this order makes
            // the cross product point to +y.
            mesh.indices.insert(mesh.indices.end(), {p0, p2, p1, p0, p3, p2});
        }
    return Finish(std::move(mesh), "Plane");
}

// The typed shortcuts of Resources for this asset type live with the type, so the resource
// registry itself knows no asset types.
void Resources::RegisterMesh(const std::string& pPath, std::shared_ptr<Mesh> pMesh) {
    Register<Mesh>(pPath, std::move(pMesh));
}

// Takes a function that yields the mesh instead of a finished mesh. Both overloads register under
// the type Mesh, the type LoadMesh asks for.
void Resources::RegisterMesh(const std::string& pPath, std::function<std::shared_ptr<Mesh>()> pFactory) {
    Register<Mesh>(pPath, std::move(pFactory));
}

std::shared_ptr<Mesh> Resources::LoadMesh(const std::string& pPath) { return Load<Mesh>(pPath); }

}  // namespace engine
