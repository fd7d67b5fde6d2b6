#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box given by its centre and size in the object's local space.
class BoxCollider : public Collider {
public:
    explicit BoxCollider(Vector3 pCenter = Vector3(0), Vector3 pSize = Vector3(1));

    Vector3 center() const { return m_Center; }
    void SetCenter(Vector3 pCenter) { m_Center = pCenter; }
    Vector3 size() const { return m_Size; }
    // Negative sizes are taken as their absolute value.
    void SetSize(Vector3 pSize);

    bool IntersectRay(const Ray& pRay, float pMaxDistance, RaycastHit& pHit) const override;
    Bounds bounds() const override;

private:
    Vector3 m_Center;
    Vector3 m_Size;
};

}  // namespace engine
