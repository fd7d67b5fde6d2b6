#pragma once
#include "engine/core/MathTypes.h"

namespace engine {

class Collider;
class Transform;

// Where a ray met a collider.
struct RaycastHit {
    Collider* collider = nullptr;
    // World-space point on the collider's surface.
    Vector3 point{0, 0, 0};
    // World-space unit surface normal at the point, facing the ray's origin.
    Vector3 normal{0, 0, 0};
    // World units from the ray's origin to the point.
    float distance = 0;

    // The transform of the object whose collider was hit (null when nothing was hit).
    Transform* transform() const;
};

}  // namespace engine
