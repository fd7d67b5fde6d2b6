#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Mesh.h"

namespace engine {

// A shape that ray casts can hit. Its shape is given in the object's local space and
// follows the object's world position, rotation and scale. The object's layer decides
// which ray casts see it.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // Intersects a world-space ray (unit direction) with this shape, ignoring layers and
    // activity. Only the surface where the ray enters counts: a ray that starts inside
    // misses. Fills pHit and returns true for a hit at a distance from 0 to pMaxDistance.
    virtual bool IntersectRay(const Ray& pRay, float pMaxDistance, RaycastHit& pHit) const = 0;
    // The world-space box enclosing the shape.
    virtual Bounds bounds() const = 0;

    // True when ray casts can see this collider: enabled, its object active, not being destroyed.
    bool IsCastable() const;

    // Every collider alive, in creation order (the physics scene).
    static const std::vector<Collider*>& All();
};

}  // namespace engine
