/*
 * Checks the geometry the Mesh builders produce, along with the mesh operations that validate,
 * repair and shrink it. Closed shapes are compared with textbook volumes and extents and run
 * through ClosedSurfaceFault and SignedVolume, which read the index array three entries at a time.
 * Those helpers index the arrays unchecked, so IsValid has to pass first. Other tests feed in bad
 * parameters or deliberately broken meshes, and one follows a mesh through a transform hierarchy
 * to its world bounds.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

constexpr float Pi = 3.14159265358979f;

// Signed volume by the divergence theorem: positive when every face points outward.
float SignedVolume(const Mesh& pMesh) {
    // The sum is kept in double because it adds many small terms of either sign.
    double v = 0;
    for (size_t i = 0; i < pMesh.indices.size(); i += 3) {
        Vector3 a = pMesh.vertices[pMesh.indices[i]], b = pMesh.vertices[pMesh.indices[i + 1]],
                c = pMesh.vertices[pMesh.indices[i + 2]];
        // Each triangle forms a tetrahedron with the origin, whose signed volume is a · (b × c) /
        // 6. Parts outside the shape cancel between near and far faces, so the origin need not lie
        // inside.
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return float(v);
}

// Faults of a closed surface: after merging vertices at the same position, every directed
// edge must appear once and its reverse once (watertight, consistently wound), and no
// triangle may be degenerate.
std::string ClosedSurfaceFault(const Mesh& pMesh) {
    // Builders may repeat a position, for instance along a texture seam, so edges have to be
    // matched by position and not by vertex index.
    std::map<std::tuple<long, long, long>, int> ids;
    auto id = [&ids](Vector3 p) {
        // Rounding to 1/10000 of a unit merges corners that differ only by float error; 0.50001
        // and 0.49999 both become 5000.
        auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
        // emplace leaves an existing key alone, so a known position returns its earlier number and
        // a new one gets the next free number.
        return ids.emplace(key, int(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (size_t i = 0; i < pMesh.indices.size(); i += 3) {
        std::array<int, 3> t{id(pMesh.vertices[pMesh.indices[i]]), id(pMesh.vertices[pMesh.indices[i + 1]]),
                             id(pMesh.vertices[pMesh.indices[i + 2]])};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) return "degenerate triangle " + std::to_string(i / 3);
        // The edge keeps its direction: triangle 0, 1, 2 adds (0,1), (1,2) and (2,0). A neighbour
        // wound the same way crosses the shared edge backwards, as (1,0).
        for (int k = 0; k < 3; ++k) ++edges[{t[k], t[(k + 1) % 3]}];
    }
    for (auto& [edge, count] : edges) {
        // A count of two means that two triangles run along the edge in the same direction, so one
        // is flipped or doubled, or more than two faces meet there.
        if (count != 1) return "edge used " + std::to_string(count) + " times in one direction";
        if (!edges.count({edge.second, edge.first})) return "edge without a twin (hole)";
    }
    return "";
}

struct ClosedCase {
    const char* what;
    Mesh mesh;
    float volume;  // of the ideal shape; 0 for shapes too coarse to compare
    Vector3 extents;
};

}  // namespace

TEST(MeshTest, ClosedShapesAreWatertightAndFaceOutward) {
    // Thickness of the closed bottom expected in the tube. The volume below subtracts a bore of
    // length 3 - 0.1 = 2.9; leaving the floor out would change the result by about 7 percent, well
    // beyond the 2 percent allowed.
    const float tubeFloor = 0.1f;
    // Extents are half sizes, so a box of 2 by 4 by 6 has 1, 2, 3. A capsule's height includes its
    // caps: height 3 with radius 0.5 leaves a straight part of 2, and height 1 leaves none.
    const ClosedCase cases[] = {
        {"sphere", Mesh::Sphere(1, 48, 32), 4.0f / 3 * Pi, {1, 1, 1}},
        {"box", Mesh::Box({2, 4, 6}), 48, {1, 2, 3}},
        {"cylinder", Mesh::Cylinder(0.5f, 2, 64, true), Pi * 0.25f * 2, {0.5f, 1, 0.5f}},
        {"cone", Mesh::Cone(1, 3, 64, true), Pi * 3 / 3, {1, 1.5f, 1}},
        {"capsule", Mesh::Capsule(0.5f, 3, 48, 16), Pi * 0.25f * 2 + 4.0f / 3 * Pi * 0.125f, {0.5f, 1.5f, 0.5f}},
        {"capsule without a straight part", Mesh::Capsule(0.5f, 1, 48, 16), 4.0f / 3 * Pi * 0.125f, {0.5f, 0.5f, 0.5f}},
        {"torus", Mesh::Torus(1, 0.25f, 64, 32), 2 * Pi * Pi * 1 * 0.0625f, {1.25f, 0.25f, 1.25f}},
        {"tube", Mesh::Tube(0.6f, 0.5f, 3, 64), Pi * 0.36f * 3 - Pi * 0.25f * (3 - tubeFloor), {0.6f, 1.5f, 0.6f}},
        {"coarse sphere", Mesh::Sphere(1, 3, 2), 0, {}},
        {"geosphere", Mesh::Geosphere(1, 3), 0, {}},
        {"icosahedron", Mesh::Geosphere(1, 0), 0, {}},
    };
    for (const ClosedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Mesh& m = c.mesh;
        std::string why;
        // This and the two size checks are fatal because the code below uses the indices on
        // vertices and normals without looking at their range.
        ASSERT_TRUE(m.IsValid(&why)) << why;
        ASSERT_EQ(m.normals.size(), m.vertices.size());
        ASSERT_EQ(m.uvs.size(), m.vertices.size());
        EXPECT_EQ(ClosedSurfaceFault(m), "");
        float volume = SignedVolume(m);
        EXPECT_GT(volume, 0);
        if (c.volume > 0) {
            // Flat facets only approximate a curved surface, hence a tolerance relative to the
            // ideal volume.
            EXPECT_NEAR(volume, c.volume, c.volume * 0.02f);
            EXPECT_NEAR(glm::distance(m.bounds().center, Vector3(0)), 0, 1e-4f);
            EXPECT_NEAR(glm::distance(m.bounds().extents, c.extents), 0, 1e-4f);
        }
        // Vertex normals are unit length and lean the same way as the faces they belong to.
        for (const Vector3& n : m.normals) ASSERT_NEAR(glm::length(n), 1, 1e-4f);
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            std::uint32_t a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
            // The cross product is not normalized since only the sign of the dot product counts. A
            // triangle without area would give zero and fail too.
            Vector3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[d] - m.vertices[a]);
            for (std::uint32_t v : {a, b, d}) ASSERT_GT(glm::dot(face, m.normals[v]), 0) << "triangle " << i / 3;
        }
    }
}

TEST(MeshTest, GeosphereIsRoundWithEvenTriangles) {
    for (int level : {0, 1, 2, 4}) {
        SCOPED_TRACE(level);
        Mesh m = Mesh::Geosphere(0.5f, level);
        // Each level splits a triangle into four, starting from the 20 faces of an icosahedron:
        // 20, 80, 320 and, at level 4, 5120. Shifting by 2 * level multiplies by 4 to the power of
        // level.
        EXPECT_EQ(m.triangleCount(), 20 << (2 * level));
        for (const Vector3& v : m.vertices) ASSERT_NEAR(glm::length(v), 0.5f, 1e-5f);
        if (level == 4) {
            EXPECT_NEAR(SignedVolume(m), 4.0f / 3 * Pi * 0.125f, 4.0f / 3 * Pi * 0.125f * 0.01f);
        }
        // Away from the poles texture u runs the short way across every triangle, also across
        // the seam (no triangle runs backwards over the whole texture).
        for (size_t i = 0; level >= 2 && i < m.indices.size(); i += 3) {
            // The starting values lie outside the texture range of 0 to 1, so the first corner
            // replaces both lo and hi.
            float lo = 2, hi = -1, top = 0;
            for (size_t k = 0; k < 3; ++k) {
                lo = std::min(lo, m.uvs[m.indices[i + k]].x);
                hi = std::max(hi, m.uvs[m.indices[i + k]].x);
                // Height as a fraction of the radius 0.5, taken from the corner nearest to a pole.
                top = std::max(top, std::abs(m.vertices[m.indices[i + k]].y) / 0.5f);
            }
            if (top < 0.8f) {
                // A triangle across the seam that shared its vertices with both sides could have u
                // values such as 0.95 and 0.05, a span of 0.9, and fail here.
                ASSERT_LE(hi - lo, 0.25f) << "triangle " << i / 3;
            }
        }
    }
    // Level 9 yields the count of level 5: 20 * 4^5 = 20480, which is 20 << 10.
    EXPECT_EQ(Mesh::Geosphere(1, 9).triangleCount(), 20 << 10) << "clamped to 5 subdivisions";
}

TEST(MeshTest, OpenShapesFaceOutward) {
    Mesh plane = Mesh::Plane({4, 2}, 3);
    ASSERT_TRUE(plane.IsValid());
    // Three subdivisions per side make 3 * 3 cells of two triangles each.
    EXPECT_EQ(plane.triangleCount(), 18);
    float area = 0;
    for (size_t i = 0; i < plane.indices.size(); i += 3) {
        Vector3 a = plane.vertices[plane.indices[i]];
        Vector3 face = glm::cross(plane.vertices[plane.indices[i + 1]] - a, plane.vertices[plane.indices[i + 2]] - a);
        EXPECT_GT(face.y, 0);
        // Half the length of the cross product is the triangle's area; together they must make 4 *
        // 2 = 8, so the cells neither overlap nor leave gaps.
        area += glm::length(face) * 0.5f;
    }
    EXPECT_NEAR(area, 8, 1e-4f);

    // Without caps there is no enclosed volume to sign, so each wall triangle is tested against
    // the direction away from the y axis instead.
    Mesh pipe = Mesh::Cylinder(1, 2, 16, false);
    ASSERT_TRUE(pipe.IsValid());
    for (size_t i = 0; i < pipe.indices.size(); i += 3) {
        Vector3 a = pipe.vertices[pipe.indices[i]], b = pipe.vertices[pipe.indices[i + 1]],
                c = pipe.vertices[pipe.indices[i + 2]];
        // Dropping y from the triangle's centre leaves the radial direction, because the pipe
        // stands on the y axis.
        Vector3 centre = (a + b + c) / 3.0f;
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), Vector3(centre.x, 0, centre.z)), 0);
    }
}

TEST(MeshTest, BadParametersStillGiveUsableMeshes) {
    // The list mixes negative and zero sizes, NAN, too few segments, a tube whose inner radius
    // exceeds its outer one and a capsule lower than its two caps.
    const Mesh meshes[] = {
        Mesh::Sphere(-1, 0, 0),      Mesh::Cylinder(0, -2, 1, true), Mesh::Tube(0.5f, 0.7f, 1, 2),
        Mesh::Tube(0.5f, 0, 1, 8),   Mesh::Cone(NAN, 0, 2, true),    Mesh::Capsule(1, 0.5f, 2, 0),
        Mesh::Torus(0.2f, 1, 2, 2),  Mesh::Box({0, -1, 2}),          Mesh::Plane({0, 0}, 0),
    };
    for (const Mesh& m : meshes) {
        SCOPED_TRACE(m.name);
        std::string why;
        EXPECT_TRUE(m.IsValid(&why)) << why;
        EXPECT_GT(m.triangleCount(), 0);
        // One sum covers three components: a NaN or an infinity in any of them carries through,
        // and opposite infinities add up to NaN.
        for (const Vector3& v : m.vertices) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
    }
}

TEST(MeshTest, IsValidNamesTheFault) {
    struct Case {
        const char* what;
        // Applied to a fresh box in each case, so a mesh has one fault at a time and the message
        // can be matched to it.
        std::function<void(Mesh&)> breakIt;
        const char* fault;
    };
    const Case cases[] = {
        {"index past the end", [](Mesh& m) { m.indices[4] = 99; }, "past"},
        {"dangling index count", [](Mesh& m) { m.indices.pop_back(); }, "multiple of 3"},
        {"short normals", [](Mesh& m) { m.normals.pop_back(); }, "normal"},
        {"short uvs", [](Mesh& m) { m.uvs.pop_back(); }, "uv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m = Mesh::Box();
        c.breakIt(m);
        std::string why;
        EXPECT_FALSE(m.IsValid(&why));
        // Only a fragment of the message is required, which leaves the wording around it free to
        // change.
        EXPECT_NE(why.find(c.fault), std::string::npos) << why;
    }
}

TEST(MeshTest, RecalculateNormalsPointOutward) {
    Mesh m = Mesh::Sphere(1, 12, 8);
    m.normals.clear();
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    // On a unit sphere around the origin a vertex position is also its outward normal. A dot
    // product above 0.9 allows the coarse facets a deviation of roughly 25 degrees.
    for (size_t i = 0; i < m.vertices.size(); ++i) EXPECT_GT(glm::dot(m.normals[i], m.vertices[i]), 0.9f);
}

// A crease made by repeating a point leaves triangles with no area; they go, a thin but real
// sliver stays, the vertices (and so the normals) stay, and a broken mesh is left for IsValid.
TEST(MeshTest, RemoveFlatTrianglesKeepsEverythingThatDraws) {
    Mesh m;
    // Points 1 and 2 coincide, points 0, 1 and 4 share a line, and point 5 lies just 0.0001 above
    // that line. The sliver 0, 4, 5 thus has an area of 0.0001, small but not zero.
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {1, 1e-4f, 0}};
    m.normals.assign(m.vertices.size(), Vector3(0, 0, -1));
    m.indices = {0, 1, 3,   // real
                 0, 1, 2,   // two corners the same point
                 0, 1, 4,   // three points on one line
                 0, 4, 5,   // a thin sliver, still a triangle
                 3, 3, 3};  // one point
    EXPECT_EQ(m.RemoveFlatTriangles(), 3);
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 3, 0, 4, 5}));
    EXPECT_EQ(m.vertexCount(), 6);
    EXPECT_EQ(m.normals.size(), 6u);
    // A second call finds nothing left to remove.
    EXPECT_EQ(m.RemoveFlatTriangles(), 0);

    Mesh broken = m;
    // Index 9 lies past the six vertices. The three copies would count as one point if they were
    // looked up, yet the call must return 0 and keep all 6 + 3 indices.
    broken.indices.push_back(9);
    broken.indices.push_back(9);
    broken.indices.push_back(9);
    EXPECT_EQ(broken.RemoveFlatTriangles(), 0);
    EXPECT_EQ(broken.indices.size(), 9u);
}

TEST(MeshTest, MeshRendererBoundsFollowTheTransform) {
    // This test has no fixture around it, so it clears the shared world itself, before and after.
    World::Get().Reset();
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({2, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* go = GameObject::Create("Box", parent->transform());
    go->transform()->SetLocalPosition({0, 1, 0});
    go->transform()->SetLocalEulerAngles({0, 45, 0});
    auto* renderer = go->AddComponent<MeshRenderer>();
    // Without a mesh: a point at the object.
    EXPECT_EQ(renderer->bounds().extents, Vector3(0));
    // The parent's scale applies to the child's offset: (2, 0, 0) + 2 * (0, 1, 0) = (2, 2, 0).
    EXPECT_NEAR(glm::distance(renderer->bounds().center, Vector3(2, 2, 0)), 0, 1e-5f);
    go->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Box({1, 1, 1})));
    Bounds b = renderer->bounds();
    EXPECT_NEAR(glm::distance(b.center, Vector3(2, 2, 0)), 0, 1e-5f);
    // Scaled by 2, the unit box has half sizes of 1. Turned 45 degrees about y, its corners reach
    // sqrt(2) along x and z, while the height stays at 1.
    EXPECT_NEAR(glm::distance(b.extents, Vector3(std::sqrt(2.0f), 1, std::sqrt(2.0f))), 0, 1e-4f);
    World::Get().Reset();
}

// Built meshes stay alive for the whole game (the GPU holds its own copy too), so the builders
// hand them over without the spare capacity their arrays grew while being filled.
TEST(MeshTest, BuiltMeshesKeepNoSpareCapacity) {
    const std::pair<const char*, Mesh> cases[] = {
        {"sphere", Mesh::Sphere(1, 48, 32)},     {"geosphere", Mesh::Geosphere(1, 3)},
        {"cylinder", Mesh::Cylinder(0.5f, 2, 64)}, {"tube", Mesh::Tube(0.6f, 0.5f, 3, 64)},
        {"torus", Mesh::Torus(1, 0.25f, 64, 32)}, {"capsule", Mesh::Capsule(0.5f, 3, 48, 16)},
    };
    for (const auto& [name, mesh] : cases) {
        SCOPED_TRACE(name);
        ASSERT_GT(mesh.vertices.size(), 0u);
        EXPECT_EQ(mesh.vertices.capacity(), mesh.vertices.size());
        EXPECT_EQ(mesh.normals.capacity(), mesh.normals.size());
        EXPECT_EQ(mesh.uvs.capacity(), mesh.uvs.size());
        EXPECT_EQ(mesh.indices.capacity(), mesh.indices.size());
    }
    // Shrinking keeps the contents.
    Mesh grown = Mesh::Box({1, 2, 3});
    // A copy taken before the arrays are enlarged, to compare the contents with afterwards.
    Mesh before = grown;
    // reserve raises the capacity without changing the size, which gives ShrinkToFit something to
    // release.
    grown.vertices.reserve(grown.vertices.size() * 4);
    grown.indices.reserve(grown.indices.size() * 4);
    grown.ShrinkToFit();
    EXPECT_EQ(grown.vertices, before.vertices);
    EXPECT_EQ(grown.indices, before.indices);
    EXPECT_EQ(grown.vertices.capacity(), grown.vertices.size());
}
