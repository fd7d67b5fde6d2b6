/*
 * Answers ray casts by testing the ray against the registered colliders in creation order, with no
 * spatial index, so the cost grows with their number. Both casts refuse a near-zero direction,
 * then filter by activity and layer before running the collider's own intersection test.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {
bool UsableRay(const Ray& pRay) {
    if (glm::length(pRay.direction) > 0.5f) return true;
    Log::Warning("ray cast with a zero direction hits nothing");
    return false;
}

bool Seen(const Collider* pCollider, int pLayerMask) {
    if (!pCollider->IsCastable()) return false;
    // A collider on layer 3 with mask 8 gives 8 >> 3 = 1 and is seen; with mask 4 it gives 0.
    return (unsigned(pLayerMask) >> unsigned(pCollider->gameObject()->layer())) & 1u;
}
}  // namespace

bool Physics::Raycast(const Ray& pRay, RaycastHit& pHit, float pMaxDistance, int pLayerMask) {
    pHit = {};
    if (!UsableRay(pRay)) return false;
    bool found = false;
    for (Collider* c : Collider::All()) {
        if (!Seen(c, pLayerMask)) continue;
        RaycastHit hit;
        // Strictly nearer only, so equal distances keep the earlier collider.
        if (c->IntersectRay(pRay, pMaxDistance, hit) && (!found || hit.distance < pHit.distance)) {
            pHit = hit;
            found = true;
        }
    }
    return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& pRay, float pMaxDistance, int pLayerMask) {
    std::vector<RaycastHit> hits;
    if (!UsableRay(pRay)) return hits;
    for (Collider* c : Collider::All()) {
        RaycastHit hit;
        if (Seen(c, pLayerMask) && c->IntersectRay(pRay, pMaxDistance, hit)) hits.push_back(hit);
    }
    // A stable sort keeps creation order among equal distances, matching Raycast's tie rule.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace engine
