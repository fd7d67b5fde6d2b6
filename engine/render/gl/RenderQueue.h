#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class ParticleSystem;
class Renderer;

// The two passes of the 3D scene: opaque surfaces first (front to back, so hidden pixels
// are rejected early), then blended ones (back to front, so each sees what is behind it).
enum class RenderPass { Opaque, Transparent };

// One mesh drawn with one material, or one particle system, as seen by a camera.
struct DrawItem {
    std::shared_ptr<Mesh> mesh;
    const Material* material = nullptr;
    const ParticleSystem* particles = nullptr;
    Matrix4 model{1.0f};
    Bounds bounds;          // world space
    int queue = Material::OpaqueQueue;
    int sortingOrder = 0;
    ShadingKind shading = ShadingKind::Lit;
    // Distance along the camera's view axis of the bounds centre (filled by Sort).
    float depth = 0;
    // Order of addition, the last tie-breaker so equal items keep a stable order.
    std::size_t sequence = 0;
};

// A soft dark disc on the ground under an object: centre (x, z), radius and darkness 0..1,
// and the ground it falls on (the top of its bounds and its material).
struct ContactShadow {
    float x = 0;
    float z = 0;
    float radius = 0;
    float strength = 0;
    float groundY = 0;
    Bounds ground;
    const Material* groundMaterial = nullptr;
};

// What one camera draws in one frame, split into passes and ordered; holds no GL state, so
// the ordering rules run (and are checked) without a display.
//
// Order within each pass: render queue ascending, then the renderer's sorting order
// ascending, then, in the transparent pass only, water surfaces before everything else
// (they lie under the board, yet their wide planes have centres that sort unreliably),
// then depth (opaque nearest first, transparent farthest first), then order of addition.
class RenderQueue {
public:
    // Blended kinds (Transparent, Glass, Water, Particle) always go to the transparent pass;
    // the others go there only when their material's queue is at TransparentQueue or above.
    static RenderPass PassOf(ShadingKind pShading, int pQueue);
    static RenderPass PassOf(const Material& pMaterial) { return PassOf(pMaterial.shading(), pMaterial.renderQueue()); }

    void Clear();
    // Adds an item to the pass its shading and queue choose.
    void Add(DrawItem pItem);
    // Adds one item per material slot of every enabled, active mesh renderer with a valid
    // mesh whose object's layer is in pCullingMask.
    void AddRenderers(const std::vector<Renderer*>& pRenderers, int pCullingMask);
    // Adds every active, enabled particle system with live particles whose object's layer
    // is in pCullingMask; their material is the Particle-kind material of a renderer on the
    // same object, if any.
    void AddParticleSystems(const std::vector<ParticleSystem*>& pSystems, int pCullingMask);
    // Fills each item's depth for this view and orders both passes.
    // Swaps in each mesh's coarse stand-in where the item spans fewer pixels than the mesh asks
    // for (the mesh's widest extent at the model's largest scale, seen through pProjection on
    // a target pHeight pixels tall).
    // Run after Sort, which gives each item its distance along the view axis.
    void ChooseDetail(const Matrix4& pProjection, float pHeight);

    void Sort(const Matrix4& pWorldToCamera);

    const std::vector<DrawItem>& Opaque() const { return m_Opaque; }
    const std::vector<DrawItem>& Transparent() const { return m_Transparent; }
    std::size_t Size() const { return m_Opaque.size() + m_Transparent.size(); }

    // Blob shadows that the ground items cast under the other solid items (lit, glass and
    // transparent surfaces) that stand over them: the disc follows the item's footprint and
    // fades as it rises above the ground top, gone pFadeHeight above it; glass casts a
    // lighter one (0.6 of the darkness) since light passes through it. At most pMax,
    // the largest first.
    std::vector<ContactShadow> ContactShadows(std::size_t pMax, float pFadeHeight = 4.0f) const;
    // The same into pOut, reusing its storage (the renderer's per-frame call).
    void ContactShadows(std::size_t pMax, float pFadeHeight, std::vector<ContactShadow>& pOut) const;

    // Shadows drawn one over another darken each other, so discs stacked on (nearly) the same
    // centre on the same ground, such as a container's foot, its glass and the balls inside,
    // become one disc with the largest radius and the darkest strength: the look of the
    // darkest one winning. Order is kept (each merged disc stays where its first member was).
    static std::vector<ContactShadow> MergeStacked(const std::vector<ContactShadow>& pShadows);
    // The same into pOut (which must not be pShadows), reusing its storage.
    static void MergeStacked(const std::vector<ContactShadow>& pShadows, std::vector<ContactShadow>& pOut);

    // The rectangle of frame pixels (x0, y0, x1, y1, rows from the bottom) that the world box
    // pBox covers through pViewProj on a pWidth x pHeight frame, grown by pMargin pixels: the
    // whole frame when the box reaches behind the camera. False when it lies off the frame.
    static bool ScreenBox(const Bounds& pBox, const Matrix4& pViewProj, float pWidth, float pHeight, float pMargin,
                          Vector4& pOut);

    // One thing a frame showed: a hash of everything its pixels depend on, and its rectangle.
    struct Shown {
        std::uint64_t hash = 0;
        Vector4 box{0.0f};
    };
    // What changed between two frames' lists: the rectangle of each entry of pBefore without an
    // equal hash in pNow (gone, moved or changed: where it was) and of each entry of pNow without
    // one in pBefore (where it is now), into pOut. Equal hashes pair one to one; both lists are
    // sorted by hash in place.
    static void Changes(std::vector<Shown>& pBefore, std::vector<Shown>& pNow, std::vector<Vector4>& pOut);

private:
    std::vector<DrawItem> m_Opaque;
    std::vector<DrawItem> m_Transparent;
    std::size_t m_Sequence = 0;
    mutable std::vector<const DrawItem*> m_Grounds;  // scratch of ContactShadows, kept
};

}  // namespace engine
