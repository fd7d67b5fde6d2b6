#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

BoxCollider::BoxCollider(Vector3 pCenter, Vector3 pSize) : m_Center(pCenter), m_Size(glm::abs(pSize)) {}

void BoxCollider::SetSize(Vector3 pSize) { m_Size = glm::abs(pSize); }

bool BoxCollider::IntersectRay(const Ray& pRay, float pMaxDistance, RaycastHit& pHit) const {
    Transform* t = transform();
    if (!t) return false;
    // Slab test in local space. The local ray is the world ray mapped linearly, so its
    // parameter is still the world distance.
    Matrix4 toWorld = t->localToWorldMatrix();
    // A zero scale flattens the box into something the inverse can't describe.
    if (std::fabs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) return false;
    Matrix4 toLocal = glm::inverse(toWorld);
    Vector3 origin = Vector3(toLocal * Vector4(pRay.origin, 1.0f)) - m_Center;
    Vector3 dir = Vector3(toLocal * Vector4(pRay.direction, 0.0f));
    Vector3 half = m_Size * 0.5f;
    float tEnter = -INFINITY, tExit = INFINITY;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(dir[axis]) < 1e-12f) {
            if (origin[axis] < -half[axis] || origin[axis] > half[axis]) return false;
            continue;
        }
        float t0 = (-half[axis] - origin[axis]) / dir[axis];
        float t1 = (half[axis] - origin[axis]) / dir[axis];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = axis;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    if (enterAxis < 0 || tEnter < 0 || tEnter > pMaxDistance) return false;
    Vector3 localNormal(0);
    localNormal[enterAxis] = dir[enterAxis] > 0 ? -1.0f : 1.0f;
    // Normals map with the inverse transpose of the object's linear part.
    Vector3 worldNormal = glm::transpose(glm::mat3(toLocal)) * localNormal;
    pHit.collider = const_cast<BoxCollider*>(this);
    pHit.distance = tEnter;
    pHit.point = pRay.GetPoint(tEnter);
    pHit.normal = glm::normalize(worldNormal);
    return true;
}

Bounds BoxCollider::bounds() const {
    Bounds local{m_Center, m_Size * 0.5f};
    Transform* t = transform();
    return t ? local.Transformed(t->localToWorldMatrix()) : local;
}

}  // namespace engine
