#include "game/GameResources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameAnimatorEvents.h"
#include "game/GameBallContainerControl.h"
#include "game/GameBallInfoControl.h"
#include "game/GameMeshOnShow.h"

using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::ShadingKind;
using engine::Vector3;

namespace {

// Physics layer of container colliders; presses are ray cast against it.
constexpr int kContainerLayer = 8;
// Height of a container's glass; the fourth ball tops out at about 4.4.
constexpr float kGlass = 4.7f;
// How far a glass's foot is lifted off what it stands on (a third of a pixel on a phone).
constexpr float kGlassLift = 0.01f;

std::string Numbered(const std::string& pPrefix, int pIndex) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", pIndex);
    return pPrefix + digits;
}

// A finished mesh, shared by everything that draws it; its arrays keep no spare capacity.
std::shared_ptr<Mesh> Shared(Mesh pMesh) {
    pMesh.ShrinkToFit();
    return std::make_shared<Mesh>(std::move(pMesh));
}

constexpr float kPi = 3.14159265f;

// How many pixels across a round shape swept in pSegments steps may span while its outline
// keeps within 0.6 of a pixel of the true circle: a polygon inscribed in a circle D pixels
// across strays from it by at most D/2 (1 - cos(pi / n)).
float RoundBelowPixels(int pSegments) { return 1.2f / (1.0f - std::cos(kPi / float(pSegments))); }

// A round shape made by pMake with pFine steps around, carrying a stand-in with pCoarse steps
// that is drawn while the shape is too small on screen for the difference to show (a crowded
// board on a phone): the same size and shading for a fraction of the triangles.
// The size on screen that picks the stand-in is the mesh's widest extent, which for a tall
// shape (a coil) is its height, so the pixel limit is scaled from its width across y to that.
std::shared_ptr<Mesh> Round(const std::function<Mesh(int)>& pMake, int pFine, int pCoarse) {
    auto fine = Shared(pMake(pFine));
    const Vector3& e = fine->bounds().extents;
    float across = std::max(e.x, e.z);
    if (pCoarse < pFine && across > 0) {
        fine->coarse = Shared(pMake(pCoarse));
        fine->coarseBelowPixels = RoundBelowPixels(pCoarse) * std::max({e.x, e.y, e.z}) / across;
    }
    return fine;
}

// Steps around of the stand-ins of round trims and ball parts: under about 62 pixels across,
// the size of a container's trim on a fifteen-container board on a phone.
constexpr int kCoarseRound = 16;
// Steps around of the stand-ins of the wide rings and discs around a container (its selection
// glow, its finish band): under about 140 pixels across.
constexpr int kCoarseWide = 24;

// A torus (see Mesh::Torus) with a stand-in of kCoarseRound steps around; the sides stay.
std::shared_ptr<Mesh> Ring(float pMajor, float pMinor, int pSegments, int pSides) {
    return Round([=](int pSteps) { return Mesh::Torus(pMajor, pMinor, pSteps, pSides); }, pSegments, kCoarseRound);
}

// A geodesic sphere of subdivision 2 with one of subdivision 1 drawn under 40 pixels across:
// there the 80-triangle sphere shows the same outline to within a pixel and its smooth
// normals the same shading, for a quarter of the vertex work.
std::shared_ptr<Mesh> Globe(float pRadius) {
    auto globe = Shared(Mesh::Geosphere(pRadius, 2));
    globe->coarse = Shared(Mesh::Geosphere(pRadius, 1));
    globe->coarseBelowPixels = 40;
    return globe;
}

std::shared_ptr<Material> MakeMaterial(const std::string& pName, ShadingKind pShading, Color pColor) {
    auto material = std::make_shared<Material>(pName, pShading);
    material->SetColor(pColor);
    return material;
}

// One drawn piece of a skin model: a mesh placed under the model's root (or on the root
// itself when onRoot), wearing one of the model's materials.
struct Piece {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    int material = 0;
    Vector3 position{0, 0, 0};
    Vector3 euler{0, 0, 0};
    Vector3 scale{1, 1, 1};
    bool onRoot = false;
};

struct SkinModel {
    std::vector<Piece> pieces;
    std::vector<std::shared_ptr<Material>> materials;
    // Turn of the whole model, e.g. to show a flat shape's face to the board camera.
    Vector3 euler{0, 0, 0};
    // Uniform size of the whole model.
    float scale = 1;
};

// Ball skins reach at most this far from the ball's axis, so every one of them passes the
// narrowest glass (a bottle's neck, a vase's waist) without touching it.
constexpr float kMaxBallSkinRadius = 0.45f;

// How far the model reaches from its y axis, as it stands in the view that wears it.
float RadialExtent(const SkinModel& pModel) {
    const engine::Quaternion turn = engine::EulerToQuat(pModel.euler);
    float extent = 0;
    for (const Piece& piece : pModel.pieces) {
        const engine::Quaternion own = piece.onRoot ? engine::Quaternion{1, 0, 0, 0} : engine::EulerToQuat(piece.euler);
        const Vector3 scale = piece.onRoot ? Vector3(1) : piece.scale;
        const Vector3 at = piece.onRoot ? Vector3(0) : piece.position;
        for (const Vector3& v : piece.mesh->vertices) {
            const Vector3 p = turn * (at + own * (v * scale)) * pModel.scale;
            extent = std::max(extent, std::hypot(p.x, p.z));
        }
    }
    return extent;
}

void Draw(engine::GameObject* pObject, const std::shared_ptr<Mesh>& pMesh, const std::shared_ptr<Material>& pMaterial) {
    pObject->AddComponent<engine::MeshFilter>(pMesh);
    pObject->AddComponent<engine::MeshRenderer>(pMaterial);
}

// Registers the template of a skin whose model (its meshes) pMake makes the first time the
// template is used, or now with pNow (the skins the player wears): a player sees one skin of
// each kind on the board, and the others only on the skin screen, so most are never made in a
// run.
void RegisterSkinModel(const std::string& pPath, const std::string& pRootName, std::function<SkinModel()> pMake,
                       bool pNow) {
    auto made = std::make_shared<std::optional<SkinModel>>();
    if (pNow) *made = pMake();
    engine::Resources::RegisterTemplate(pPath, [pRootName, pMake = std::move(pMake), made](engine::Transform* pParent) {
        if (!*made) *made = pMake();
        const SkinModel& model = **made;
        engine::GameObject* root = engine::GameObject::Create(pRootName, pParent);
        root->transform()->SetLocalEulerAngles(model.euler);
        root->transform()->SetLocalScale(Vector3(model.scale));
        for (const Piece& piece : model.pieces) {
            const auto& material = model.materials[size_t(piece.material) % model.materials.size()];
            if (piece.onRoot) {
                Draw(root, piece.mesh, material);
                continue;
            }
            engine::GameObject* part = engine::GameObject::Create(piece.name, root->transform());
            part->transform()->SetLocalPosition(piece.position);
            part->transform()->SetLocalEulerAngles(piece.euler);
            part->transform()->SetLocalScale(piece.scale);
            Draw(part, piece.mesh, material);
        }
        return root;
    });
}

// A point at pRadius around the y axis, pDegrees from +x.
Vector3 Around(float pRadius, float pDegrees, float pY) {
    float a = pDegrees * kPi / 180.0f;
    return {pRadius * std::cos(a), pY, pRadius * std::sin(a)};
}

// Euler angles that turn the +y axis to point along pDirection.
Vector3 EulerTowards(Vector3 pDirection) {
    Vector3 to = glm::normalize(pDirection);
    Vector3 axis = glm::cross(Vector3(0, 1, 0), to);
    if (glm::length(axis) < 1e-5f) return to.y > 0 ? Vector3(0) : Vector3(180, 0, 0);
    float angle = std::acos(std::clamp(to.y, -1.0f, 1.0f));
    return engine::QuatToEuler(glm::angleAxis(angle, glm::normalize(axis)));
}

// The same surface with every triangle on its own corners and flat normals: cut facets.
Mesh Faceted(const Mesh& pMesh) {
    Mesh out;
    out.name = pMesh.name;
    for (size_t i = 0; i + 2 < pMesh.indices.size(); i += 3) {
        const Vector3 a = pMesh.vertices[pMesh.indices[i]], b = pMesh.vertices[pMesh.indices[i + 1]],
                      c = pMesh.vertices[pMesh.indices[i + 2]];
        Vector3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-10f) continue;
        n = glm::normalize(n);
        for (int k = 0; k < 3; ++k) {
            std::uint32_t from = pMesh.indices[i + size_t(k)];
            out.indices.push_back(std::uint32_t(out.vertices.size()));
            out.vertices.push_back(pMesh.vertices[from]);
            out.normals.push_back(n);
            out.uvs.push_back(from < pMesh.uvs.size() ? pMesh.uvs[from] : engine::Vector2(0));
        }
    }
    out.RecalculateBounds();
    return out;
}

// A solid of revolution around y: the profile's points (radius, height) joined in order and
// swept pSegments times around, starting pPhase degrees from +x. Walking along the profile
// with the axis on the left, the surface faces right, so a profile that goes up the outside
// and comes down the inside makes a walled cup. Points on the axis close the surface there;
// repeating a point makes a sharp crease.
Mesh Lathe(const std::vector<engine::Vector2>& pProfile, int pSegments, float pPhase = 0) {
    Mesh mesh;
    std::vector<std::vector<std::uint32_t>> rows;
    for (size_t i = 0; i < pProfile.size(); ++i) {
        std::vector<std::uint32_t> row;
        float v = pProfile.size() > 1 ? float(i) / float(pProfile.size() - 1) : 0;
        for (int j = 0; j < pSegments; ++j) {
            if (pProfile[i].x <= 0 && j > 0) {
                row.push_back(row.front());
                continue;
            }
            row.push_back(std::uint32_t(mesh.vertices.size()));
            mesh.vertices.push_back(Around(std::max(0.0f, pProfile[i].x), pPhase + 360.0f * float(j) / float(pSegments),
                                           pProfile[i].y));
            mesh.uvs.push_back({float(j) / float(pSegments), v});
        }
        rows.push_back(std::move(row));
    }
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        for (int j = 0; j < pSegments; ++j) {
            int k = (j + 1) % pSegments;
            std::uint32_t a = rows[i][size_t(j)], b = rows[i + 1][size_t(j)], c = rows[i][size_t(k)],
                          d = rows[i + 1][size_t(k)];
            if (a != c) mesh.indices.insert(mesh.indices.end(), {a, b, c});
            if (b != d) mesh.indices.insert(mesh.indices.end(), {b, d, c});
        }
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    return mesh;
}

// A flat shape made solid and rounded along z: pOutline goes counter-clockwise around the
// origin in the xy plane (every point seen from the origin), pLayers give (outline scale, z)
// from the front (-z) to the back.
Mesh Puffed(const std::vector<engine::Vector2>& pOutline, const std::vector<engine::Vector2>& pLayers) {
    Mesh mesh;
    auto n = std::uint32_t(pOutline.size());
    std::uint32_t front = 0;
    mesh.vertices.push_back({0, 0, pLayers.front().y});
    for (engine::Vector2 layer : pLayers)
        for (engine::Vector2 p : pOutline) mesh.vertices.push_back({p.x * layer.x, p.y * layer.x, layer.y});
    std::uint32_t back = std::uint32_t(mesh.vertices.size());
    mesh.vertices.push_back({0, 0, pLayers.back().y});
    auto at = [n](size_t pLayer, std::uint32_t pPoint) { return 1 + std::uint32_t(pLayer) * n + pPoint % n; };
    for (std::uint32_t i = 0; i < n; ++i) {
        mesh.indices.insert(mesh.indices.end(), {front, at(0, i + 1), at(0, i)});
        mesh.indices.insert(mesh.indices.end(), {back, at(pLayers.size() - 1, i), at(pLayers.size() - 1, i + 1)});
        for (size_t k = 0; k + 1 < pLayers.size(); ++k) {
            mesh.indices.insert(mesh.indices.end(), {at(k, i), at(k, i + 1), at(k + 1, i)});
            mesh.indices.insert(mesh.indices.end(), {at(k, i + 1), at(k + 1, i + 1), at(k + 1, i)});
        }
    }
    mesh.uvs.assign(mesh.vertices.size(), {0, 0});
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    return mesh;
}

// Layers of a rounded slab pDepth thick: a soft bevel at the front and back.
std::vector<engine::Vector2> PuffLayers(float pDepth) {
    std::vector<engine::Vector2> layers;
    for (int i = 0; i <= 8; ++i) {
        float t = -1 + 2 * float(i) / 8;
        float scale = 0.55f + 0.45f * std::sqrt(std::max(0.0f, 1 - t * t * t * t));
        layers.push_back({scale, t * pDepth / 2});
    }
    return layers;
}

// A wire of radius pWire wound pTurns times around the y axis at pRadius, from pBottom to pTop,
// in pStepsPerTurn steps a turn.
Mesh Helix(float pRadius, float pWire, float pBottom, float pTop, float pTurns, int pStepsPerTurn = 48) {
    Mesh mesh;
    const int steps = int(pTurns * float(pStepsPerTurn)), sides = 8;
    for (int s = 0; s <= steps; ++s) {
        float t = float(s) / float(steps);
        float a = t * pTurns * 2 * kPi;
        Vector3 centre{pRadius * std::cos(a), pBottom + t * (pTop - pBottom), pRadius * std::sin(a)};
        Vector3 tangent = glm::normalize(Vector3(-pRadius * std::sin(a) * pTurns * 2 * kPi, pTop - pBottom,
                                                 pRadius * std::cos(a) * pTurns * 2 * kPi));
        Vector3 out{std::cos(a), 0, std::sin(a)};
        Vector3 side = glm::normalize(glm::cross(tangent, out));
        out = glm::cross(side, tangent);
        for (int k = 0; k < sides; ++k) {
            float b = 2 * kPi * float(k) / float(sides);
            Vector3 normal = out * std::cos(b) + side * std::sin(b);
            mesh.vertices.push_back(centre + normal * pWire);
            mesh.normals.push_back(normal);
            mesh.uvs.push_back({t, float(k) / float(sides)});
        }
    }
    for (int s = 0; s < steps; ++s)
        for (int k = 0; k < sides; ++k) {
            auto a = std::uint32_t(s * sides + k), b = std::uint32_t(s * sides + (k + 1) % sides);
            mesh.indices.insert(mesh.indices.end(), {a, b, a + sides, b, b + sides, a + sides});
        }
    // Whichever way the ring runs round the wire, make the triangles face out of it.
    Vector3 first = glm::cross(mesh.vertices[1] - mesh.vertices[0], mesh.vertices[sides] - mesh.vertices[0]);
    if (glm::dot(first, mesh.normals[0] + mesh.normals[1]) < 0)
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    mesh.RecalculateBounds();
    return mesh;
}

// A lathe shape with sharp creases (repeated profile points), without the flat strips the
// repeats leave between their copies.
Mesh Creased(const std::vector<engine::Vector2>& pProfile, int pSegments, float pPhase = 0) {
    Mesh mesh = Lathe(pProfile, pSegments, pPhase);
    mesh.RemoveFlatTriangles();
    return mesh;
}

// A closed ring whose cross-section is a rectangle: pInner to pOuter wide, pHeight tall.
Mesh Band(float pInner, float pOuter, float pHeight, int pSegments, float pPhase = 0) {
    float h = pHeight / 2;
    return Creased({{pInner, -h}, {pOuter, -h}, {pOuter, -h}, {pOuter, h}, {pOuter, h}, {pInner, h}, {pInner, h},
                    {pInner, -h}, {pInner, -h}},
                   pSegments, pPhase);
}

// A creased lathe shape (see Creased) with a stand-in of kCoarseRound steps around.
std::shared_ptr<Mesh> RoundLathe(const std::vector<engine::Vector2>& pProfile, int pSegments) {
    return Round([&](int pSteps) { return Creased(pProfile, pSteps); }, pSegments, kCoarseRound);
}

// A band (see Band) with a stand-in of kCoarseRound steps around.
std::shared_ptr<Mesh> RoundBand(float pInner, float pOuter, float pHeight, int pSegments) {
    return Round([=](int pSteps) { return Band(pInner, pOuter, pHeight, pSteps); }, pSegments, kCoarseRound);
}

// Glass is built as its outer wall, its foot and the lip ring at the top only: the glass shader
// draws the wall's inner side behind each pixel of it (see the glass materials' "_InnerWall"),
// so a pixel shades half the layers a walled mesh would give it. The mesh's u coordinate marks
// where an inner side lies behind the surface: everywhere but the lip ring, which is the last
// band of a profile swept with pSegments segments from the axis (its vertices are given copies
// of their own, so the wall's smooth normals stay as they are). A flat foot (the first band,
// from the axis) with pFloor > 0 keeps a real floor pFloor above it and inside the wall by as
// much, as a walled cup has: a stand or a stem that hides the foot leaves the floor in view.
Mesh GlassWall(Mesh pMesh, int pSegments, float pFloor = 0) {
    pMesh.uvs.assign(pMesh.vertices.size(), engine::Vector2(1, 0));
    auto unmark = [&pMesh](size_t pFirst, size_t pCount) {
        for (size_t i = pFirst; i < pFirst + pCount; ++i) {
            const std::uint32_t from = pMesh.indices[i];
            pMesh.indices[i] = std::uint32_t(pMesh.vertices.size());
            pMesh.vertices.push_back(pMesh.vertices[from]);
            pMesh.normals.push_back(pMesh.normals[from]);
            pMesh.uvs.push_back({0, 0});
        }
    };
    const size_t lip = std::min(pMesh.indices.size(), size_t(6 * pSegments));
    unmark(pMesh.indices.size() - lip, lip);
    if (pFloor > 0) {
        const size_t foot = std::min(pMesh.indices.size(), size_t(3 * pSegments));
        unmark(0, foot);
        for (size_t i = 0; i < foot; i += 3)
            for (size_t k : {size_t(0), size_t(2), size_t(1)}) {  // turned over: the floor faces up
                Vector3 p = pMesh.vertices[pMesh.indices[i + k]];
                const float r = std::hypot(p.x, p.z);
                const float inward = r > pFloor ? (r - pFloor) / r : 0.0f;
                pMesh.indices.push_back(std::uint32_t(pMesh.vertices.size()));
                pMesh.vertices.push_back({p.x * inward, p.y + pFloor, p.z * inward});
                pMesh.normals.push_back({0, 1, 0});
                pMesh.uvs.push_back({0, 0});
            }
    }
    // The foot stands a hair above its floor so that it never meets the ground (or a stand) at
    // the same depth, which would show it in some pixels and not in others.
    const float bottom = pMesh.bounds().min().y;
    for (Vector3& p : pMesh.vertices)
        if (p.y < bottom + 1e-4f) p.y = bottom + kGlassLift;
    pMesh.RecalculateBounds();
    // A repeated profile point (a sharp crease) sweeps a band of triangles with no area: the
    // driver would only set them up to throw them away.
    std::vector<std::uint32_t> kept;
    for (size_t i = 0; i + 2 < pMesh.indices.size(); i += 3) {
        const Vector3 a = pMesh.vertices[pMesh.indices[i]], b = pMesh.vertices[pMesh.indices[i + 1]],
                      c = pMesh.vertices[pMesh.indices[i + 2]];
        if (glm::length(glm::cross(b - a, c - a)) > 1e-10f)
            kept.insert(kept.end(), {pMesh.indices[i], pMesh.indices[i + 1], pMesh.indices[i + 2]});
    }
    pMesh.indices = std::move(kept);
    return pMesh;
}

// A see-through cup: the outer wall follows pOuter (radius, height) from the floor up, with a
// lip ring pWall wide at the top; the wall's inner side is the shader's (GlassWall).
Mesh GlassCup(const std::vector<engine::Vector2>& pOuter, float pWall, int pSegments, float pPhase = 0) {
    std::vector<engine::Vector2> profile{{0, pOuter.front().y}};
    profile.insert(profile.end(), pOuter.begin(), pOuter.end());
    profile.push_back({pOuter.back().x - pWall, pOuter.back().y});
    return GlassWall(Lathe(profile, pSegments, pPhase), pSegments, pWall);
}

// A straight glass tube pHeight tall centred on its middle, sharp-edged at the foot and the lip.
Mesh GlassTube(float pOuter, float pInner, float pHeight, int pSegments) {
    const float h = pHeight / 2;
    return GlassWall(Lathe({{0, -h}, {pOuter, -h}, {pOuter, -h}, {pOuter, h}, {pOuter, h}, {pInner, h}}, pSegments),
                     pSegments, pOuter - pInner);
}

// Round glass as built by pBuild with pSegments around, and a stand-in with pCoarseSegments for
// where it is small on screen: under 280 pixels for its height, which is under about 75 pixels
// across (every board on a phone). A third fewer triangles to set up, wider ones for the
// rasteriser, and an outline within a pixel of the fine one there.
std::shared_ptr<Mesh> RoundGlass(const std::function<Mesh(int)>& pBuild, int pSegments, int pCoarseSegments) {
    auto fine = Shared(pBuild(pSegments));
    fine->coarse = Shared(pBuild(pCoarseSegments));
    fine->coarseBelowPixels = 280;
    return fine;
}

std::shared_ptr<Material> MakeSkinMaterial(const std::string& pName, ShadingKind pShading, Color pColor,
                                           float pGlossiness, float pMetallic, Color pEmission = {0, 0, 0, 1}) {
    auto material = MakeMaterial(pName, pShading, pColor);
    material->SetFloat("_Glossiness", pGlossiness);
    material->SetFloat("_Metallic", pMetallic);
    if (pEmission.r + pEmission.g + pEmission.b > 0) material->SetColor("_EmissionColor", pEmission);
    return material;
}

// The trims containers are made of besides glass.
// kGlassRing: the body's glass on a closed glass shape (a ring) that has no inner side to add.
enum Trim { kSilver = 1, kGold, kWood, kCopper, kIron, kCandyRed, kCandyWhite, kNeon, kRuby, kGlassRing, kTrimCount };

// pInnerWall: the body glass's outer over inner radius (1 for flat walls), for its inner side.
std::vector<std::shared_ptr<Material>> ContainerMaterials(const std::string& pName, Color pGlassTint,
                                                          float pInnerWall) {
    std::vector<std::shared_ptr<Material>> m(kTrimCount);
    m[0] = MakeSkinMaterial(pName + "_glass", ShadingKind::Glass, pGlassTint, 0.95f, 0);
    m[0]->SetFloat("_InnerWall", pInnerWall);
    m[kGlassRing] = MakeSkinMaterial(pName + "_glass_ring", ShadingKind::Glass, pGlassTint, 0.95f, 0);
    m[kSilver] = MakeSkinMaterial(pName + "_silver", ShadingKind::Lit, {0.82f, 0.85f, 0.9f, 1}, 0.85f, 0.85f);
    m[kGold] = MakeSkinMaterial(pName + "_gold", ShadingKind::Lit, {1.0f, 0.76f, 0.25f, 1}, 0.85f, 0.9f);
    m[kWood] = MakeSkinMaterial(pName + "_wood", ShadingKind::Lit, {0.62f, 0.38f, 0.2f, 1}, 0.35f, 0);
    m[kCopper] = MakeSkinMaterial(pName + "_copper", ShadingKind::Lit, {0.92f, 0.52f, 0.32f, 1}, 0.8f, 0.85f);
    m[kIron] = MakeSkinMaterial(pName + "_iron", ShadingKind::Lit, {0.25f, 0.26f, 0.3f, 1}, 0.6f, 0.6f);
    m[kCandyRed] = MakeSkinMaterial(pName + "_candy_red", ShadingKind::Lit, {0.92f, 0.12f, 0.2f, 1}, 0.9f, 0);
    m[kCandyWhite] = MakeSkinMaterial(pName + "_candy_white", ShadingKind::Lit, {0.97f, 0.97f, 0.97f, 1}, 0.9f, 0);
    m[kNeon] = MakeSkinMaterial(pName + "_neon", ShadingKind::Lit, {0.2f, 0.95f, 1.0f, 1}, 0.9f, 0,
                                {0.1f, 0.6f, 0.7f, 1});
    m[kRuby] = MakeSkinMaterial(pName + "_ruby", ShadingKind::Lit, {0.9f, 0.05f, 0.2f, 1}, 0.95f, 0.3f);
    return m;
}

// The plain glass tube several container skins are built around, made once when first needed.
std::shared_ptr<Mesh> LabTube() {
    static std::shared_ptr<Mesh> tube =
        RoundGlass([](int pSegments) { return GlassTube(0.62f, 0.56f, kGlass, pSegments); }, 24, 16);
    return tube;
}

// Container skin pIndex (0 to MaxContainerSkins - 1): a glass body standing on y 0 with its
// opening at the top (balls rest at y 1 to 4 inside), and trims that tell the skins apart at a
// glance. Only that skin's meshes are made.
std::vector<Piece> ContainerShape(int pIndex) {
    if (pIndex < 0 || pIndex >= GameData::MaxContainerSkins) return {};
    std::vector<Piece> shape;
    float mid = kGlass / 2;

    if (pIndex == 0) {
        // Laboratory tube: plain glass, polished rims at the lip and the foot.
        shape = {{"Glass", LabTube(), 0, {0, mid, 0}},
                     {"Rim", Ring(0.62f, 0.065f, 24, 6), kSilver, {0, kGlass, 0}},
                     {"Foot", RoundBand(0.5f, 0.68f, 0.12f, 24), kSilver, {0, 0.06f, 0}}};
    }

    if (pIndex == 1) {
        // Curvy vase: full at the foot, pinched at the waist, flaring at the lip; silver trims.
        shape = {{"Glass", RoundGlass([](int pSegments) {
                          return GlassCup({{0.62f, 0.1f}, {0.74f, 0.5f}, {0.76f, 1.1f}, {0.66f, 2.0f}, {0.56f, 2.7f},
                                           {0.6f, 3.6f}, {0.72f, 4.3f}, {0.8f, 4.75f}},
                                          0.055f, pSegments);
                      }, 40, 24), 0},
                     {"Lip", Ring(0.775f, 0.05f, 32, 8), kSilver, {0, 4.75f, 0}},
                     {"Waist", Ring(0.565f, 0.04f, 32, 6), kSilver, {0, 2.7f, 0}},
                     {"Foot", RoundBand(0.4f, 0.66f, 0.12f, 40), kSilver, {0, 0.06f, 0}}};
    }

    if (pIndex == 2) {
        // Bottle: broad shoulders, a narrow neck with a cork band, on a wooden coaster.
        shape = {{"Glass", RoundGlass([](int pSegments) {
                          return GlassCup({{0.64f, 0.12f}, {0.7f, 0.3f}, {0.7f, 3.7f}, {0.64f, 4.05f}, {0.53f, 4.3f},
                                           {0.52f, 4.85f}},
                                          0.05f, pSegments);
                      }, 40, 24), 0},
                     {"Cork", RoundBand(0.47f, 0.57f, 0.22f, 40), kWood, {0, 4.72f, 0}},
                     {"Coaster", RoundBand(0.0f, 0.76f, 0.12f, 40), kWood, {0, 0.06f, 0}}};
    }

    if (pIndex == 3) {
        // Hexagonal prism with gunmetal hexagon frames.
        auto hexFrame = Shared(Faceted(Band(0.6f, 0.76f, 0.16f, 6, 30)));
        shape = {{"Glass", Shared(Faceted(GlassCup({{0.68f, 0.0f}, {0.68f, kGlass}}, 0.06f, 6, 30))), 0},
                     {"Top", hexFrame, kIron, {0, kGlass - 0.02f, 0}},
                     {"Bottom", hexFrame, kIron, {0, 0.08f, 0}},
                     {"Middle", Shared(Faceted(Band(0.66f, 0.72f, 0.08f, 6, 30))), kIron, {0, mid, 0}}};
    }

    if (pIndex == 4) {
        // Square jar with a wooden collar and a wooden block underneath.
        shape = {{"Glass", Shared(Faceted(GlassCup({{0.76f, 0.12f}, {0.76f, 4.55f}}, 0.06f, 4, 45))), 0},
                     {"Collar", Shared(Faceted(Band(0.7f, 0.84f, 0.3f, 4, 45))), kWood, {0, 4.5f, 0}},
                     {"Block", Shared(Mesh::Box({1.2f, 0.14f, 1.2f})), kWood, {0, 0.07f, 0}}};
    }

    if (pIndex == 5) {
        // Test tube with a round bottom, held in a wooden rack.
        auto post = Shared(Mesh::Box({0.14f, 2.1f, 0.14f}));
        shape = {{"Glass", RoundGlass([](int pSegments) {
                          std::vector<engine::Vector2> p;
                          for (int i = 0; i <= 8; ++i) {
                              float a = float(i) / 8 * kPi / 2;
                              p.push_back({0.62f * std::sin(a), 0.64f - 0.62f * std::cos(a)});
                          }
                          p.push_back({0.62f, kGlass});
                          p.push_back({0.56f, kGlass});
                          return GlassWall(Lathe(p, pSegments), pSegments);
                      }, 40, 24), 0},
                     {"Lip", Shared(Mesh::Torus(0.6f, 0.06f, 32, 8)), kGlassRing, {0, kGlass, 0}},
                     {"Plank", Shared(Mesh::Box({1.56f, 0.12f, 0.9f})), kWood, {0, 0.06f, 0}},
                     {"PostLeft", post, kWood, {-0.7f, 1.1f, 0}},
                     {"PostRight", post, kWood, {0.7f, 1.1f, 0}},
                     {"Holder", RoundBand(0.63f, 0.77f, 0.14f, 40), kWood, {0, 2.1f, 0}},
                     {"Bar", Shared(Mesh::Box({1.54f, 0.14f, 0.14f})), kWood, {0, 2.1f, -0.7f}}};
    }

    if (pIndex == 6) {
        // Candy stick: glass wrapped in alternating red and white bands, tilted like a twist.
        shape = {{"Glass", LabTube(), 0, {0, mid, 0}}};
        auto candy = Ring(0.63f, 0.07f, 32, 8);
        for (int i = 0; i < 7; ++i)
            shape.push_back({"Stripe" + std::to_string(i + 1), candy, i % 2 ? kCandyWhite : kCandyRed,
                                 {0, 0.15f + 0.73f * float(i), 0}, {10, 0, 0}});
    }

    if (pIndex == 7) {
        // Royal: a gold crown of spikes and rubies around the lip, gold at the foot.
        shape = {{"Glass", LabTube(), 0, {0, mid, 0}},
                     {"Crown", RoundBand(0.6f, 0.7f, 0.3f, 40), kGold, {0, kGlass - 0.1f, 0}},
                     {"Foot", RoundBand(0.5f, 0.72f, 0.18f, 40), kGold, {0, 0.09f, 0}}};
        auto spike = Shared(Mesh::Cone(0.1f, 0.34f, 12));
        auto jewel = Shared(Mesh::Geosphere(0.055f, 1));
        for (int i = 0; i < 8; ++i) {
            float a = 22.5f + 45.0f * float(i);
            shape.push_back({"Spike" + std::to_string(i + 1), spike, kGold, Around(0.65f, a, kGlass + 0.2f)});
            shape.push_back({"Jewel" + std::to_string(i + 1), jewel, kRuby, Around(0.65f, a, kGlass + 0.4f)});
            shape.push_back({"Gem" + std::to_string(i + 1), jewel, kRuby, Around(0.71f, a + 22.5f, kGlass - 0.1f)});
        }
    }

    if (pIndex == 8) {
        // Coil: a copper wire wound round the glass, copper rims.
        shape = {{"Glass", LabTube(), 0, {0, mid, 0}},
                     {"Coil", Round([](int pSteps) { return Helix(0.66f, 0.045f, 0.35f, 4.35f, 5.5f, pSteps); }, 48, 20), kCopper},
                     {"Rim", RoundBand(0.56f, 0.72f, 0.14f, 40), kCopper, {0, kGlass - 0.07f, 0}},
                     {"Foot", RoundBand(0.5f, 0.74f, 0.2f, 40), kCopper, {0, 0.1f, 0}}};
    }

    if (pIndex == 9) {
        // Lantern: octagonal amber glass in an iron cage.
        auto octFrame = Shared(Faceted(Band(0.58f, 0.78f, 0.2f, 8, 22.5f)));
        shape = {{"Glass", Shared(Faceted(GlassCup({{0.68f, 0.0f}, {0.68f, kGlass}}, 0.06f, 8, 22.5f))), 0},
                     {"Top", octFrame, kIron, {0, kGlass - 0.05f, 0}},
                     {"Bottom", octFrame, kIron, {0, 0.1f, 0}}};
        auto bar = Shared(Mesh::Box({0.07f, kGlass - 0.2f, 0.07f}));
        for (int i = 0; i < 8; ++i)
            shape.push_back({"Bar" + std::to_string(i + 1), bar, kIron, Around(0.72f, 45.0f * float(i), mid),
                                 {0, -45.0f * float(i), 0}});
    }

    if (pIndex == 10) {
        // Goblet: a flaring glass bowl on a short gold stem and foot.
        shape = {{"Glass", RoundGlass([](int pSegments) {
                           return GlassCup({{0.3f, 0.46f}, {0.56f, 0.56f}, {0.6f, 1.0f}, {0.62f, 3.6f}, {0.72f, 4.3f},
                                            {0.8f, 4.75f}},
                                           0.05f, pSegments);
                       }, 40, 24), 0},
                      {"Lip", Ring(0.775f, 0.04f, 32, 6), kGold, {0, 4.75f, 0}},
                      {"Stem", RoundLathe({{0, 0}, {0.74f, 0}, {0.74f, 0}, {0.7f, 0.07f}, {0.22f, 0.18f}, {0.12f, 0.3f},
                                           {0.2f, 0.42f}, {0.36f, 0.5f}, {0, 0.5f}},
                                          40), kGold}};
    }

    if (pIndex == 11) {
        // Neon: rose glass with glowing cyan rings on a dark plinth.
        auto neon = Ring(0.64f, 0.05f, 32, 8);
        shape = {{"Glass", LabTube(), 0, {0, mid, 0}},
                      {"Plinth", RoundLathe({{0, 0}, {0.76f, 0}, {0.76f, 0}, {0.76f, 0.16f}, {0.76f, 0.16f}, {0.62f, 0.24f},
                                             {0, 0.24f}},
                                            40), kIron},
                      {"GlowLow", neon, kNeon, {0, 0.45f, 0}},
                      {"GlowMid", neon, kNeon, {0, 2.5f, 0}},
                      {"GlowTop", neon, kNeon, {0, kGlass - 0.05f, 0}}};
    }
    return shape;
}

// Outline of a five-pointed star, counter-clockwise from its top point.
std::vector<engine::Vector2> StarOutline(float pOuter, float pInner) {
    std::vector<engine::Vector2> points;
    for (int i = 0; i < 10; ++i) {
        float a = (90.0f + 36.0f * float(i)) * kPi / 180.0f;
        float r = i % 2 ? pInner : pOuter;
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return points;
}

// Outline of a heart pWidth wide, counter-clockwise, centred on the origin.
std::vector<engine::Vector2> HeartOutline(float pWidth) {
    std::vector<engine::Vector2> points;
    float scale = pWidth / 32;
    for (int i = 0; i < 48; ++i) {
        float t = 2 * kPi * float(i) / 48;
        float x = -16 * std::pow(std::sin(t), 3.0f);
        float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        points.push_back({x * scale, (y + 2.5f) * scale});
    }
    return points;
}

// Ball skin pIndex (0 to MaxBallSkins - 1): centred on the ball's origin, about a ball's size
// (radius 0.45 or so). Every piece wears the ball's colour, so the shapes alone tell the skins
// apart. Only that skin's meshes are made.
SkinModel BallShape(int pIndex) {
    if (pIndex < 0 || pIndex >= GameData::MaxBallSkins) return {};
    SkinModel skin;
    auto Body = [](std::shared_ptr<Mesh> pMesh) { return Piece{"Body", std::move(pMesh), 0, {}, {}, {1, 1, 1}, true}; };
    // Flat shapes lean back to show their face to the board camera, which looks down steeply.
    const Vector3 lean{45, 0, 0};

    if (pIndex == 0) {
        // Classic: a smooth, round gloss ball.
        skin.pieces = {Body(Globe(0.44f))};
    }

    if (pIndex == 1) {
        // Planet: a small globe in a wide, tilted flat ring.
        skin.pieces = {Body(Globe(0.32f)),
                           {"Ring", RoundBand(0.39f, 0.53f, 0.035f, 48), 0, {}, {-22, 0, 16}}};
    }

    if (pIndex == 2) {
        // Gem: a cut stone with a flat table on top and a pointed pavilion below.
        skin.pieces = {Body(Shared(Faceted(
            Lathe({{0, -0.42f}, {0.47f, 0.04f}, {0.47f, 0.04f}, {0.47f, 0.1f}, {0.47f, 0.1f}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0, 0.3f}},
                  8, 22.5f))))};
    }

    if (pIndex == 3) {
        // Urchin: a round core bristling with fourteen spikes.
        skin.pieces = {Body(Globe(0.3f))};
        {
            auto spike = Shared(Mesh::Cone(0.085f, 0.2f, 12));
            std::vector<Vector3> directions = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (int i = 0; i < 8; ++i) directions.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
            for (size_t i = 0; i < directions.size(); ++i) {
                Vector3 d = glm::normalize(directions[i]);
                skin.pieces.push_back({"Spike" + std::to_string(i + 1), spike, 0, d * 0.37f, EulerTowards(d)});
            }
        }
    }

    if (pIndex == 4) {
        // Dice: a rounded cube, turned to show three faces.
        skin.pieces = {Body(Shared(Mesh::Box(Vector3(0.64f)))), {"Round", Globe(0.435f)}};
        skin.euler = {20, 35, 0};
    }

    if (pIndex == 5) {
        // Donut: a plump ring with its hole towards the camera, a few sprinkles on top.
        skin.pieces = {Body(Ring(0.28f, 0.17f, 32, 12))};
        {
            auto sprinkle = Shared(Mesh::Capsule(0.025f, 0.12f, 8, 3));
            for (int i = 0; i < 7; ++i) {
                float a = 360.0f * float(i) / 7 + 15;
                skin.pieces.push_back({"Sprinkle" + std::to_string(i + 1), sprinkle, 0, Around(0.28f, a, 0.165f),
                                           {90, float(i) * 57.0f, 0}});
            }
        }
        skin.euler = {-30, 0, 0};
    }

    if (pIndex == 6) {
        // Beach ball: raised seams from pole to pole and a cap on top.
        skin.pieces = {Body(Globe(0.42f)),
                           {"Cap", Shared(Mesh::Geosphere(0.1f, 1)), 0, {0, 0.39f, 0}}};
        {
            auto seam = Ring(0.42f, 0.035f, 32, 6);
            for (int i = 0; i < 3; ++i)
                skin.pieces.push_back({"Seam" + std::to_string(i + 1), seam, 0, {}, {90, 60.0f * float(i), 0}});
        }
        skin.euler = {-20, 0, 0};
    }

    if (pIndex == 7) {
        // Flower: six rounded petals around a button centre.
        skin.pieces = {Body(Globe(0.16f))};
        {
            auto petal = Globe(1.0f);
            for (int i = 0; i < 6; ++i) {
                float a = 60.0f * float(i) + 90;
                float r = a * kPi / 180;
                skin.pieces.push_back({"Petal" + std::to_string(i + 1), petal, 0,
                                           {0.29f * std::cos(r), 0.29f * std::sin(r), 0.04f}, {0, 0, a - 90},
                                           {0.16f, 0.2f, 0.1f}});
            }
        }
        skin.euler = lean;
    }

    if (pIndex == 8) {
        // Star: a puffy five-pointed star.
        skin.pieces = {Body(Shared(Puffed(StarOutline(0.5f, 0.23f), PuffLayers(0.3f))))};
        skin.euler = lean;
    }

    if (pIndex == 9) {
        // Heart: a puffy heart.
        skin.pieces = {Body(Shared(Puffed(HeartOutline(0.92f), PuffLayers(0.34f))))};
        skin.euler = lean;
    }

    if (pIndex == 10) {
        // Bear: a round head with ears and a muzzle.
        skin.pieces = {Body(Globe(0.36f)),
                            {"EarLeft", Globe(0.13f), 0, {-0.25f, 0.26f, 0.02f}},
                            {"EarRight", Globe(0.13f), 0, {0.25f, 0.26f, 0.02f}},
                            {"Muzzle", Globe(0.14f), 0, {0, -0.08f, -0.28f}, {}, {1, 0.8f, 0.8f}},
                            {"Nose", Shared(Mesh::Geosphere(0.05f, 1)), 0, {0, -0.03f, -0.4f}}};
        skin.euler = {35, 0, 0};
    }

    if (pIndex == 11) {
        // Saucer: a flying disc with a dome and lights around its rim.
        skin.pieces = {Body(RoundLathe({{0, -0.14f}, {0.24f, -0.13f}, {0.5f, -0.02f}, {0.5f, 0.02f}, {0.26f, 0.1f}, {0, 0.11f}},
                                            40)),
                            {"Dome", Globe(0.2f), 0, {0, 0.1f, 0}}};
        {
            auto light = Shared(Mesh::Geosphere(0.045f, 1));
            for (int i = 0; i < 8; ++i)
                skin.pieces.push_back({"Light" + std::to_string(i + 1), light, 0, Around(0.4f, 45.0f * float(i), 0.06f)});
        }
        skin.euler = {-15, 0, 0};
    }
    return skin;
}

// Glass tints of the container skins, in skin order; alpha is how much the body shows.
constexpr std::array<Color, 12> kGlassTints = {{{0.86f, 0.95f, 1.0f, 0.3f},
                                                {0.7f, 0.95f, 0.95f, 0.36f},
                                                {0.7f, 0.95f, 0.8f, 0.38f},
                                                {0.88f, 0.8f, 1.0f, 0.38f},
                                                {0.95f, 0.97f, 1.0f, 0.3f},
                                                {0.9f, 0.96f, 1.0f, 0.28f},
                                                {1.0f, 0.94f, 0.95f, 0.3f},
                                                {0.92f, 0.86f, 1.0f, 0.36f},
                                                {1.0f, 0.95f, 0.88f, 0.3f},
                                                {1.0f, 0.85f, 0.55f, 0.36f},
                                                {1.0f, 0.98f, 0.9f, 0.3f},
                                                {1.0f, 0.78f, 0.9f, 0.36f}}};

// Outer over inner radius of the container skins' glass, in skin order: the tubes' 0.62 and
// 0.56; the vase, bottle and goblet at the radius most of their wall has; 1 for the flat walls of
// the prisms, the jar and the lantern.
constexpr std::array<float, 12> kGlassInnerWalls = {0.62f / 0.56f, 0.66f / 0.605f, 0.7f / 0.65f, 1, 1, 0.62f / 0.56f,
                                                    0.62f / 0.56f, 0.62f / 0.56f, 0.62f / 0.56f, 1, 0.62f / 0.57f,
                                                    0.62f / 0.56f};

// Ball colours by colour id 1..14, picked together with the ground for a bright look and
// checked to stay apart from each other and from the ground in normal vision and with
// protanopia, deuteranopia and tritanopia: lightness steps apart the hues that those players
// see alike.
constexpr std::array<Color, 14> kBallColors = {{{0.800f, 0.000f, 0.176f, 1},   // red
                                                {0.000f, 0.298f, 0.624f, 1},   // blue
                                                {0.925f, 0.706f, 0.008f, 1},   // yellow
                                                {0.141f, 0.478f, 0.306f, 1},   // green
                                                {0.878f, 0.408f, 0.008f, 1},   // orange
                                                {0.647f, 0.078f, 1.000f, 1},   // violet
                                                {0.518f, 0.627f, 0.980f, 1},   // periwinkle
                                                {0.820f, 0.490f, 0.682f, 1},   // pink
                                                {0.282f, 0.090f, 0.008f, 1},   // brown
                                                {1.000f, 1.000f, 1.000f, 1},   // white
                                                {0.216f, 0.239f, 0.224f, 1},   // slate
                                                {0.745f, 1.000f, 0.565f, 1},   // lime
                                                {0.224f, 0.004f, 0.302f, 1},   // indigo
                                                {0.157f, 0.871f, 0.914f, 1}}};  // turquoise
static_assert(kBallColors.size() == GameData::MaxBallColorAmount);
// The board's ground behind every ball: a warm wet-sand tone, darker than the pale balls and
// lighter than the dark ones.
constexpr Color kGroundColor{0.678f, 0.616f, 0.525f, 1};

constexpr std::array<Color, 8> kWaterTints = {{{0.30f, 0.60f, 0.90f, 0.6f},
                                               {0.20f, 0.75f, 0.75f, 0.6f},
                                               {0.15f, 0.45f, 0.40f, 0.6f},
                                               {0.55f, 0.85f, 0.60f, 0.6f},
                                               {0.60f, 0.50f, 0.85f, 0.6f},
                                               {0.90f, 0.55f, 0.65f, 0.6f},
                                               {0.90f, 0.70f, 0.35f, 0.6f},
                                               {0.10f, 0.20f, 0.55f, 0.6f}}};

// The finish animation of a container: squash on landing, bounce up, settle; about 0.5 s.
std::shared_ptr<engine::AnimationClip> FinishClip() {
    auto clip = std::make_shared<engine::AnimationClip>("ContainerFinished", 0.5f, false);
    clip->AddCurve("", engine::AnimatedProperty::LocalScale,
                   {{0.0f, Vector3(1, 1, 1)},
                    {0.1f, Vector3(1.12f, 0.85f, 1.12f)},
                    {0.22f, Vector3(0.92f, 1.1f, 0.92f)},
                    {0.34f, Vector3(1.04f, 0.97f, 1.04f)},
                    {0.5f, Vector3(1, 1, 1)}},
                   engine::CurveInterpolation::Smooth);
    clip->AddCurve("", engine::AnimatedProperty::LocalPosition,
                   {{0.0f, Vector3(0, 0, 0)},
                    {0.1f, Vector3(0, 0, 0)},
                    {0.22f, Vector3(0, 0.35f, 0)},
                    {0.34f, Vector3(0, 0, 0)},
                    {0.5f, Vector3(0, 0, 0)}},
                   engine::CurveInterpolation::Smooth);
    clip->AddEvent(0.1f, "OnAnimEvents", GameBallContainerControl::FinishedEventKey);
    return clip;
}

// Looks of the selection light and the finished lid, shared by every container view.
std::shared_ptr<Material> kSelectGlowPool;
std::shared_ptr<Material> kSelectGlowRing;
std::shared_ptr<Material> kFinishCapLid;
std::shared_ptr<Material> kFinishGlowPool;
// Local height of the band before the view fits it to the skin's rim.
constexpr float kCapHeight = 4.5f;

void AddRenderer(engine::GameObject* pObject, std::shared_ptr<Mesh> pMesh, std::shared_ptr<Material> pMaterial) {
    pObject->AddComponent<engine::MeshFilter>(std::move(pMesh));
    pObject->AddComponent<engine::MeshRenderer>(std::move(pMaterial));
}

void RegisterContainerTemplate() {
    kSelectGlowPool = MakeMaterial("container_select_pool", ShadingKind::Transparent, {1.0f, 0.93f, 0.55f, 0.4f});
    kSelectGlowRing = MakeMaterial("container_select_ring", ShadingKind::Unlit, {1.0f, 0.86f, 0.3f, 1.0f});
    kFinishCapLid = MakeMaterial("container_finish_band", ShadingKind::Lit, {1.0f, 0.74f, 0.12f, 1.0f});
    kFinishGlowPool = MakeMaterial("container_finish_ring", ShadingKind::Unlit, {1.0f, 0.84f, 0.32f, 1.0f});
    kFinishCapLid->SetFloat("_Glossiness", 0.85f);
    kFinishCapLid->SetFloat("_Specular", 1.1f);
    // The resting state comes first so that it, not the finish animation, plays on creation;
    // it also puts the node back exactly at rest once the finish animation hands over to it.
    auto idle = std::make_shared<engine::AnimationClip>("ContainerIdle", 0.0f, false);
    idle->AddCurve("", engine::AnimatedProperty::LocalScale, {{0.0f, Vector3(1, 1, 1)}});
    idle->AddCurve("", engine::AnimatedProperty::LocalPosition, {{0.0f, Vector3(0, 0, 0)}});
    auto finish = FinishClip();
    engine::Resources::RegisterTemplate(
        GameBallContainerControl::TemplatePath, [idle, finish](engine::Transform* pParent) {
            engine::GameObject* root = engine::GameObject::Create("BallContainerControl", pParent);
            root->SetLayer(kContainerLayer);
            // The container body, floor to just above the glass.
            root->AddComponent<engine::BoxCollider>(Vector3(0, 2.4f, 0), Vector3(1.6f, 4.8f, 1.6f));
            auto* view = root->AddComponent<GameBallContainerControl>();
            engine::GameObject* node = engine::GameObject::Create("SelfAnim", root->transform());
            auto* animator = node->AddComponent<engine::Animator>();
            animator->AddState("Idle", idle);
            animator->AddState(GameBallContainerControl::FinishState, finish, "Idle");
            node->AddComponent<GameAnimatorEvents>();
            view->SelfAnim = animator;

            // A warm light pooled on the ground around a container whose ball is lifted. It and
            // the finish parts below get their meshes the first time they show: on a crowded
            // board most containers are never lifted from or finished before the next board.
            engine::GameObject* glow = engine::GameObject::Create("SelectGlow", root->transform());
            glow->transform()->SetLocalPosition({0, 0.03f, 0});
            AddRenderer(glow, nullptr, kSelectGlowPool);
            engine::GameObject* ring = engine::GameObject::Create("Ring", glow->transform());
            ring->transform()->SetLocalPosition({0, 0.02f, 0});
            AddRenderer(ring, nullptr, kSelectGlowRing);
            glow->SetActive(false);
            glow->AddComponent<GameMeshOnShow>(
                [] { return Round([](int pSteps) { return Mesh::Cylinder(1.25f, 0.02f, pSteps); }, 40, kCoarseWide); });
            ring->AddComponent<GameMeshOnShow>(
                [] { return Round([](int pSteps) { return Mesh::Torus(1.12f, 0.07f, pSteps, 8); }, 48, kCoarseWide); });

            // A finished container: a gold band on its rim and a soft gold light around its foot;
            // the band moves with the finish bounce, the view fits it to the skin's rim.
            engine::GameObject* cap = engine::GameObject::Create("FinishCap", node->transform());
            cap->transform()->SetLocalPosition({0, kCapHeight, 0});
            AddRenderer(cap, nullptr, kFinishCapLid);
            engine::GameObject* pool = engine::GameObject::Create("Pool", root->transform());
            pool->transform()->SetLocalPosition({0, 0.03f, 0});
            AddRenderer(pool, nullptr, kFinishGlowPool);
            pool->SetActive(false);
            cap->SetActive(false);
            cap->AddComponent<GameMeshOnShow>(
                [] { return Round([](int pSteps) { return Mesh::Torus(1.0f, 0.09f, pSteps, 10); }, 48, kCoarseWide); });
            pool->AddComponent<GameMeshOnShow>(
                [] { return Round([](int pSteps) { return Mesh::Torus(1.1f, 0.09f, pSteps, 8); }, 48, kCoarseWide); });
            return root;
        });
}

void RegisterBallTemplate() {
    engine::Resources::RegisterTemplate(GameBallInfoControl::TemplatePath, [](engine::Transform* pParent) {
        engine::GameObject* root = engine::GameObject::Create("BallInfoControl", pParent);
        root->AddComponent<GameBallInfoControl>();
        return root;
    });
}

}  // namespace

std::string SkinModelPath(const std::string& pType, int pIndex) {
    return Numbered("_Balls/skin_" + pType + "_", pIndex);
}

std::string BallColorMaterialPath(int pTypeIndex) {
    return Numbered(std::string("_Balls/skin_") + GameData::BallType + "_color_", pTypeIndex);
}

engine::Color BoardGroundColor() { return kGroundColor; }

std::string WaterMaterialPath(int pIndex) { return Numbered("_Water/water_", pIndex); }

int CurrentSkinIndex(const std::string& pType) { return GameData::Instance().GetCurSkinByType(pType); }

void RegisterGameResources() {
    RegisterContainerTemplate();
    RegisterBallTemplate();

    for (int i = 0; i < GameData::MaxContainerSkins; ++i) {
        std::string name = Numbered("skin_container_", i + 1);
        auto materials = ContainerMaterials(name, kGlassTints[size_t(i)], kGlassInnerWalls[size_t(i)]);
        RegisterSkinModel(
            SkinModelPath(GameData::ContainerType, i + 1), name,
            [i, materials] { return SkinModel{ContainerShape(i), materials, {0, 0, 0}}; },
            i + 1 == CurrentSkinIndex(GameData::ContainerType));
    }

    // Ball views dress every renderer of a ball skin in the ball's colour; until then the
    // parts wear plain white.
    auto plain = MakeMaterial("skin_ball_plain", ShadingKind::Lit, Color::White());
    for (int i = 0; i < GameData::MaxBallSkins; ++i) {
        RegisterSkinModel(SkinModelPath(GameData::BallType, i + 1), Numbered("skin_ball_", i + 1), [i, plain] {
            SkinModel model = BallShape(i);
            model.materials = {plain};
            const float extent = RadialExtent(model);
            if (extent > kMaxBallSkinRadius) model.scale = kMaxBallSkinRadius / extent;
            return model;
        }, i + 1 == CurrentSkinIndex(GameData::BallType));
    }

    // Glossy, bright plastic: a sharp highlight, a soft rim and a touch of glow so that even
    // the dark colours read on the board.
    for (int i = 0; i < int(kBallColors.size()); ++i) {
        std::string path = BallColorMaterialPath(i + 1);
        auto material = MakeSkinMaterial(path.substr(path.find('/') + 1), ShadingKind::Lit, kBallColors[size_t(i)], 0.9f, 0);
        material->SetFloat("_Specular", 1.2f);
        material->SetFloat("_RimStrength", 0.45f);
        engine::Resources::RegisterMaterial(path, material);
    }
    for (int i = 0; i < int(kWaterTints.size()); ++i) {
        std::string path = WaterMaterialPath(i + 1);
        auto water = MakeMaterial(path.substr(path.find('/') + 1), ShadingKind::Water, kWaterTints[i]);
        // Slow light drifting over the open water fills the empty top of the screen calmly.
        water->SetFloat("_DriftLight", WaterDriftLight);
        engine::Resources::RegisterMaterial(path, water);
    }
}
