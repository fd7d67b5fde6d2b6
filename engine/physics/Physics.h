#pragma once
#include <limits>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

// Ray casts against the colliders of the scene. A layer mask has bit n set for every
// physics layer n (0..31) it lets through.
class Physics {
public:
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest hit along pRay within pMaxDistance among castable colliders whose object's
    // layer is in pLayerMask. Ties go to the collider created first. False and an empty
    // pHit when nothing is hit.
    static bool Raycast(const Ray& pRay, RaycastHit& pHit, float pMaxDistance = Infinity,
                        int pLayerMask = AllLayers);
    // Every such hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& pRay, float pMaxDistance = Infinity,
                                              int pLayerMask = AllLayers);
};

}  // namespace engine
