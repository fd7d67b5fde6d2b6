#pragma once
#include "engine/core/MathTypes.h"

namespace engine {

// A half-line in world space: an origin and a unit direction.
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};

    Ray() = default;
    // Normalises pDirection; a zero direction stays zero (such a ray hits nothing).
    Ray(Vector3 pOrigin, Vector3 pDirection) : origin(pOrigin), direction(pDirection) {
        float len = glm::length(pDirection);
        direction = len > 0 ? pDirection / len : Vector3(0);
    }

    // The point pDistance world units along the ray.
    Vector3 GetPoint(float pDistance) const { return origin + direction * pDistance; }
};

}  // namespace engine
