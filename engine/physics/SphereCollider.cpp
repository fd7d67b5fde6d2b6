/*
 * Intersects rays with a sphere directly in world space, deriving the centre and radius from the
 * transform on each call.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

SphereCollider::SphereCollider(Vector3 pCenter, float pRadius) : m_Center(pCenter), m_Radius(std::fabs(pRadius)) {}

void SphereCollider::SetRadius(float pRadius) { m_Radius = std::fabs(pRadius); }

Vector3 SphereCollider::worldCenter() const {
    Transform* t = transform();
    return t ? t->TransformPoint(m_Center) : m_Center;
}

float SphereCollider::worldRadius() const {
    Transform* t = transform();
    if (!t) return m_Radius;
    // Mirrored axes have negative scale, hence the absolute value: radius 0.5 under scale (1, -3,
    // 2) becomes 1.5.
    Vector3 s = glm::abs(t->lossyScale());
    return m_Radius * std::max(s.x, std::max(s.y, s.z));
}

bool SphereCollider::IntersectRay(const Ray& pRay, float pMaxDistance, RaycastHit& pHit) const {
    if (!transform()) return false;
    Vector3 centre = worldCenter();
    float radius = worldRadius();
    Vector3 toOrigin = pRay.origin - centre;
    float c = glm::dot(toOrigin, toOrigin) - radius * radius;
    if (c <= 0) return false;  // starts inside (or on) the sphere
    float b = glm::dot(toOrigin, pRay.direction);
    if (b >= 0) return false;  // moving away
    // With a unit direction the quadratic is t*t + 2bt + c = 0. A sphere of radius 1 centred 5
    // units straight ahead gives b = -5, c = 24, disc = 1 and t = 4.
    float disc = b * b - c;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0 || t > pMaxDistance) return false;
    pHit.collider = const_cast<SphereCollider*>(this);
    pHit.distance = t;
    pHit.point = pRay.GetPoint(t);
    // A zero radius would divide by zero, so the normal then points back along the ray.
    pHit.normal = radius > 0 ? (pHit.point - centre) / radius : -pRay.direction;
    return true;
}

Bounds SphereCollider::bounds() const { return {worldCenter(), Vector3(worldRadius())}; }

}  // namespace engine
