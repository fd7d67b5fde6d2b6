/*
 * Collects what one camera draws into an opaque and a blended list, orders both, and derives
 * per-frame data from them. The two Add functions for renderers and particle systems fill the
 * lists, with one running sequence number shared between them. Sort then computes view depths,
 * which ChooseDetail reads to pick coarser meshes. ContactShadows scans the filled lists for
 * grounds and the items above them, and MergeStacked thins its result. ScreenBox and Changes keep
 * no state: they work on rectangles of frame pixels and on lists the caller owns.
 */
#include "engine/render/gl/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {

constexpr float kGlassShadow = 0.6f;

// A component without a game object counts as layer 0. The range test comes before the shift
// because shifting an int by a negative amount or by 32 or more is undefined.
bool InMask(const Component* pComponent, int pMask) {
    int layer = pComponent->gameObject() ? pComponent->gameObject()->layer() : 0;
    return layer >= 0 && layer < 32 && (pMask & (1 << layer)) != 0;
}

bool CastsShadow(ShadingKind pShading) {
    return pShading == ShadingKind::Lit || pShading == ShadingKind::Glass || pShading == ShadingKind::Transparent;
}

}  // namespace

RenderPass RenderQueue::PassOf(ShadingKind pShading, int pQueue) {
    switch (pShading) {
        case ShadingKind::Transparent:
        case ShadingKind::Glass:
        case ShadingKind::Water:
        case ShadingKind::Particle:
            return RenderPass::Transparent;
        case ShadingKind::Lit:
        case ShadingKind::Unlit:
        case ShadingKind::Ground:
            break;
    }
    // Only Lit, Unlit and Ground get here, so a Lit material whose queue is raised to
    // TransparentQueue is blended and sorted far to near.
    return pQueue >= Material::TransparentQueue ? RenderPass::Transparent : RenderPass::Opaque;
}

// Drops the items' shared hold on their meshes and restarts the numbering, so tie-breaking depends
// only on what is added afterwards.
void RenderQueue::Clear() {
    m_Opaque.clear();
    m_Transparent.clear();
    m_Sequence = 0;
}

// A material overrides the shading and queue set by the caller; without one the item's own values
// choose the pass. The item keeps only a raw material pointer, so the material must outlive the
// item's use.
void RenderQueue::Add(DrawItem pItem) {
    pItem.sequence = m_Sequence++;
    if (pItem.material) {
        pItem.shading = pItem.material->shading();
        pItem.queue = pItem.material->renderQueue();
    }
    (PassOf(pItem.shading, pItem.queue) == RenderPass::Opaque ? m_Opaque : m_Transparent).push_back(pItem);
}

void RenderQueue::AddRenderers(const std::vector<Renderer*>& pRenderers, int pCullingMask) {
    for (Renderer* r : pRenderers) {
        auto* meshRenderer = dynamic_cast<MeshRenderer*>(r);
        if (!meshRenderer || !meshRenderer->isActiveAndEnabled() || !InMask(r, pCullingMask)) continue;
        std::shared_ptr<Mesh> mesh = meshRenderer->mesh();
        if (!mesh || mesh->indices.empty()) continue;
        DrawItem item;
        item.mesh = mesh;
        item.model = r->transform()->localToWorldMatrix();
        item.bounds = mesh->bounds().Transformed(item.model);
        item.sortingOrder = r->sortingOrder();
        // The same item is copied once per material, each copy with its own sequence number, so
        // slots that tie on everything else draw in slot order. Empty slots are skipped.
        for (const auto& material : r->sharedMaterials()) {
            if (!material) continue;
            item.material = material.get();
            Add(item);
        }
    }
}

void RenderQueue::AddParticleSystems(const std::vector<ParticleSystem*>& pSystems, int pCullingMask) {
    for (ParticleSystem* system : pSystems) {
        if (!system || !system->isActiveAndEnabled() || system->particles().empty() || !InMask(system, pCullingMask))
            continue;
        DrawItem item;
        item.particles = system;
        item.shading = ShadingKind::Particle;
        item.queue = Material::TransparentQueue;
        bool local = system->main().simulationSpace == ParticleSystem::SimulationSpace::Local;
        // Local particles are carried by the object's matrix. Otherwise their positions are taken
        // as world positions already, and the identity leaves them in place.
        item.model = local ? system->transform()->localToWorldMatrix() : Matrix4(1.0f);
        const auto& particles = system->particles();
        Vector3 first = Vector3(item.model * Vector4(particles.front().position, 1.0f));
        // The box starts as a point at the first particle; a default box could pull in a place
        // where no particle is. The emptiness test above makes front() valid.
        Bounds box{first, Vector3(0)};
        for (const auto& p : particles) box.Encapsulate(Vector3(item.model * Vector4(p.position, 1.0f)));
        item.bounds = box;
        if (auto* renderer = system->gameObject()->GetComponent<Renderer>()) {
            item.sortingOrder = renderer->sortingOrder();
            auto material = renderer->sharedMaterial();
            // A material of another kind is ignored: the item then keeps a null material and
            // TransparentQueue, but still takes the renderer's sorting order.
            if (material && material->shading() == ShadingKind::Particle) {
                item.material = material.get();
                item.queue = material->renderQueue();
            }
        }
        item.sequence = m_Sequence++;
        m_Transparent.push_back(item);
    }
}

void RenderQueue::ChooseDetail(const Matrix4& pProjection, float pHeight) {
    for (auto* pass : {&m_Opaque, &m_Transparent})
        for (DrawItem& item : *pass) {
            while (item.mesh && item.mesh->coarse && item.mesh->coarseBelowPixels > 0) {
                // Clip w at the item's distance: the distance for a perspective view, 1 for an
                // orthographic one.
                float w = std::abs(pProjection[2][3] * item.depth + pProjection[3][3]);
                // At the camera plane the division below would blow up, so the current mesh is
                // kept.
                if (w <= 1e-6f) break;
                // The mesh's own half size times the model's largest scale: world bounds of a
                // turned mesh are wider than the mesh itself.
                const Vector3& e = item.mesh->bounds().extents;
                float scale = std::max({glm::length(Vector3(item.model[0])), glm::length(Vector3(item.model[1])),
                                        glm::length(Vector3(item.model[2]))});
                float size = 2.0f * std::max({e.x, e.y, e.z}) * scale;
                // Clip space is 2 units tall, hence the half. A size of 1 with a projection scale
                // of 2, at w 10 on 1000 rows, gives 1 * 2 / 10 * 1000 * 0.5 = 100 pixels, so a
                // threshold of 120 swaps the mesh.
                float pixels = size * std::abs(pProjection[1][1]) / w * pHeight * 0.5f;
                if (pixels >= item.mesh->coarseBelowPixels) break;
                item.mesh = item.mesh->coarse;
            }
        }
}

void RenderQueue::Sort(const Matrix4& pWorldToCamera) {
    for (auto* pass : {&m_Opaque, &m_Transparent})
        for (DrawItem& item : *pass) item.depth = (pWorldToCamera * Vector4(item.bounds.center, 1.0f)).z;
    // Sequence numbers are unique within the queue, so no two items compare equal and std::sort,
    // which is not stable, still gives one fixed order.
    std::sort(m_Opaque.begin(), m_Opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        return std::tie(a.queue, a.sortingOrder, a.depth, a.sequence) <
               std::tie(b.queue, b.sortingOrder, b.depth, b.sequence);
    });
    std::sort(m_Transparent.begin(), m_Transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        int aLayer = a.shading == ShadingKind::Water ? 0 : 1;
        int bLayer = b.shading == ShadingKind::Water ? 0 : 1;
        // Negated depths turn the ascending sort into farthest first: depths 5 and 9 become -5 and
        // -9, so 9 is drawn first. They need names because std::tie binds references.
        float aFar = -a.depth, bFar = -b.depth;
        return std::tie(a.queue, a.sortingOrder, aLayer, aFar, a.sequence) <
               std::tie(b.queue, b.sortingOrder, bLayer, bFar, b.sequence);
    });
}

std::vector<ContactShadow> RenderQueue::ContactShadows(std::size_t pMax, float pFadeHeight) const {
    std::vector<ContactShadow> shadows;
    ContactShadows(pMax, pFadeHeight, shadows);
    return shadows;
}

void RenderQueue::ContactShadows(std::size_t pMax, float pFadeHeight, std::vector<ContactShadow>& pOut) const {
    // Holds pointers into the two item lists, good only until those lists change, so it is
    // refilled on each call. Since this const function writes to it, calls on one queue must not
    // overlap.
    std::vector<const DrawItem*>& grounds = m_Grounds;
    grounds.clear();
    for (const auto* pass : {&m_Opaque, &m_Transparent})
        for (const DrawItem& item : *pass)
            if (item.shading == ShadingKind::Ground) grounds.push_back(&item);
    std::vector<ContactShadow>& shadows = pOut;
    shadows.clear();
    if (grounds.empty() || pMax == 0) return;
    // A zero or negative fade height falls back to 1, which keeps the division below valid.
    const float fade = pFadeHeight > 0 ? pFadeHeight : 1.0f;
    for (const auto* pass : {&m_Opaque, &m_Transparent}) {
        for (const DrawItem& item : *pass) {
            if (!item.mesh || !CastsShadow(item.shading)) continue;
            Vector3 c = item.bounds.center;
            float bottom = item.bounds.min().y;
            // The highest ground top under the item's centre that the item is not below.
            const DrawItem* under = nullptr;
            for (const DrawItem* g : grounds) {
                Vector3 lo = g->bounds.min(), hi = g->bounds.max();
                if (c.x < lo.x || c.x > hi.x || c.z < lo.z || c.z > hi.z) continue;
                // The 0.05 tolerance keeps an item that is sunk slightly into the ground: with the
                // top at 0, a bottom at -0.03 still counts as standing on it, and the rise is then
                // clamped to 0.
                if (bottom < hi.y - 0.05f) continue;
                if (!under || hi.y > under->bounds.max().y) under = g;
            }
            if (!under) continue;
            float top = under->bounds.max().y;
            float rise = std::max(0.0f, bottom - top) / fade;
            if (rise >= 1.0f) continue;
            // Fades with the square of the remaining height. With a fade height of 4, an item 2
            // above the ground has rise 0.5 and strength 0.25 (0.15 for glass), while its radius
            // grows by 17.5 percent.
            float strength = (1.0f - rise) * (1.0f - rise);
            // Light passes through glass: its shadow is lighter.
            if (item.shading == ShadingKind::Glass) strength *= kGlassShadow;
            float radius = std::max(item.bounds.extents.x, item.bounds.extents.z) * (1.0f + 0.35f * rise);
            if (radius <= 0) continue;
            shadows.push_back({c.x, c.z, radius, strength, top, under->bounds, under->material});
        }
    }
    // Largest first, equal ones in their order: an insertion sort is stable and, unlike
    // std::stable_sort, needs no buffer of its own (a few dozen shadows a frame).
    auto weight = [](const ContactShadow& pShadow) { return pShadow.radius * pShadow.strength; };
    for (std::size_t k = 1; k < shadows.size(); ++k) {
        ContactShadow moving = shadows[k];
        std::size_t at = k;
        // The strict comparison is what leaves equal weights in order. Weight is radius times
        // strength, so a disc of radius 2 and strength 0.25 (0.5) goes after one of radius 1 and
        // strength 0.8.
        for (; at > 0 && weight(shadows[at - 1]) < weight(moving); --at) shadows[at] = shadows[at - 1];
        shadows[at] = moving;
    }
    // Cutting after the sort means the lightest shadows are the ones dropped.
    if (shadows.size() > pMax) shadows.resize(pMax);
}

std::vector<ContactShadow> RenderQueue::MergeStacked(const std::vector<ContactShadow>& pShadows) {
    std::vector<ContactShadow> merged;
    MergeStacked(pShadows, merged);
    return merged;
}

void RenderQueue::MergeStacked(const std::vector<ContactShadow>& pShadows, std::vector<ContactShadow>& pOut) {
    // Centres closer than this share of the smaller radius count as one stack.
    constexpr float kStacked = 0.25f;
    std::vector<ContactShadow>& merged = pOut;
    merged.clear();
    for (const ContactShadow& s : pShadows) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const ContactShadow& m) {
            float dx = m.x - s.x, dz = m.z - s.z;
            float near = kStacked * std::min(m.radius, s.radius);
            // Ground heights can be compared exactly because ContactShadows copies them from the
            // same ground bounds. For radii 1 and 0.4 the limit is 0.25 * 0.4 = 0.1, so centres
            // 0.08 apart merge.
            return m.groundMaterial == s.groundMaterial && m.groundY == s.groundY && dx * dx + dz * dz <= near * near;
        });
        if (same == merged.end()) {
            merged.push_back(s);
            continue;
        }
        // The merged disc keeps its first member's centre, and later shadows are measured against
        // that centre and the grown radius.
        same->radius = std::max(same->radius, s.radius);
        same->strength = std::max(same->strength, s.strength);
    }
}

bool RenderQueue::ScreenBox(const Bounds& pBox, const Matrix4& pViewProj, float pWidth, float pHeight, float pMargin,
                            Vector4& pOut) {
    constexpr float kNear = 1e-3f;
    Vector3 lo = pBox.min(), hi = pBox.max();
    // Starts inside out, so the first corner sets both ends.
    Vector2 a(1e30f), b(-1e30f);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the low or high side per axis: i = 5 gives high x, low y, high
        // z.
        Vector4 p = pViewProj * Vector4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f);
        if (p.w < kNear) {
            // Part of it is behind the camera: it may reach anywhere on the frame.
            pOut = Vector4(0.0f, 0.0f, pWidth, pHeight);
            return true;
        }
        // Maps -1..1 to pixels after the perspective division: 0.5 on an 800-wide frame lands at
        // (0.25 + 0.5) * 800 = 600.
        Vector2 px((p.x / p.w * 0.5f + 0.5f) * pWidth, (p.y / p.w * 0.5f + 0.5f) * pHeight);
        a = glm::min(a, px);
        b = glm::max(b, px);
    }
    a -= Vector2(pMargin);
    b += Vector2(pMargin);
    // The margin is already included, so a box just outside the frame can still count. On false,
    // pOut is left untouched.
    if (b.x <= 0.0f || b.y <= 0.0f || a.x >= pWidth || a.y >= pHeight) return false;
    pOut = Vector4(std::max(a.x, 0.0f), std::max(a.y, 0.0f), std::min(b.x, pWidth), std::min(b.y, pHeight));
    return true;
}

void RenderQueue::Changes(std::vector<Shown>& pBefore, std::vector<Shown>& pNow, std::vector<Vector4>& pOut) {
    auto byHash = [](const Shown& x, const Shown& y) { return x.hash < y.hash; };
    std::sort(pBefore.begin(), pBefore.end(), byHash);
    std::sort(pNow.begin(), pNow.end(), byHash);
    std::size_t i = 0, j = 0;
    // Walks both sorted lists together, as in a merge. Hashes {1, 3, 3} before and {3, 4} now
    // report 1, the second 3 and 4, because one 3 pairs off. Boxes are appended, so whatever pOut
    // already held stays.
    while (i < pBefore.size() || j < pNow.size()) {
        if (j == pNow.size() || (i < pBefore.size() && pBefore[i].hash < pNow[j].hash)) {
            pOut.push_back(pBefore[i++].box);
        } else if (i == pBefore.size() || pNow[j].hash < pBefore[i].hash) {
            pOut.push_back(pNow[j++].box);
        } else {
            ++i;
            ++j;
        }
    }
}

}  // namespace engine
