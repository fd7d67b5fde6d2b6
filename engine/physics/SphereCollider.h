#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere given by its centre and radius in the object's local space. Under a
// non-uniform scale it stays a sphere whose radius grows with the largest scale axis.
class SphereCollider : public Collider {
public:
    explicit SphereCollider(Vector3 pCenter = Vector3(0), float pRadius = 0.5f);

    Vector3 center() const { return m_Center; }
    void SetCenter(Vector3 pCenter) { m_Center = pCenter; }
    float radius() const { return m_Radius; }
    // Negative radii are taken as their absolute value.
    void SetRadius(float pRadius);

    // World-space centre and radius.
    Vector3 worldCenter() const;
    float worldRadius() const;

    bool IntersectRay(const Ray& pRay, float pMaxDistance, RaycastHit& pHit) const override;
    Bounds bounds() const override;

private:
    Vector3 m_Center;
    float m_Radius;
};

}  // namespace engine
