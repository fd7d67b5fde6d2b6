/*
 * Converts between local and world space by walking up the parent chain, and looks up objects in
 * the hierarchy. Only local values are stored; world values are computed on each call, so moving a
 * parent needs no update of its children, but a query costs more the deeper the object lies.
 * Changes of parent and sibling order go through World, which this code relies on to update the
 * parent link.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Transform::SetLocalPosition(Vector3 pPosition) { m_LocalPosition = pPosition; }
// Kept at unit length, because the matrix conversion and the products in rotation() assume it.
void Transform::SetLocalRotation(Quaternion pRotation) { m_LocalRotation = glm::normalize(pRotation); }
Vector3 Transform::localEulerAngles() const { return QuatToEuler(m_LocalRotation); }
void Transform::SetLocalEulerAngles(Vector3 pDegrees) { m_LocalRotation = EulerToQuat(pDegrees); }
void Transform::SetLocalScale(Vector3 pScale) { m_LocalScale = pScale; }

Matrix4 Transform::localToWorldMatrix() const {
    // Applied right to left: scale, then rotation, then translation. The position comes from the
    // virtual localPosition(), so a RectTransform contributes its anchored place and not the raw
    // field.
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition()) * glm::mat4_cast(m_LocalRotation) *
                    glm::scale(Matrix4(1.0f), m_LocalScale);
    return m_Parent ? m_Parent->localToWorldMatrix() * local : local;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    if (!m_Parent) return localPosition();
    return Vector3(m_Parent->localToWorldMatrix() * Vector4(localPosition(), 1.0f));
}

void Transform::SetPosition(Vector3 pWorld) {
    // Goes through the virtual setter, so a RectTransform turns the result into an anchored
    // position.
    SetLocalPosition(m_Parent ? m_Parent->InverseTransformPoint(pWorld) : pWorld);
}

Quaternion Transform::rotation() const {
    return m_Parent ? m_Parent->rotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::SetRotation(Quaternion pWorld) {
    // World rotation is parent times local, so the local one is the parent's inverse times the
    // world one, in that order.
    m_LocalRotation = glm::normalize(m_Parent ? glm::inverse(m_Parent->rotation()) * pWorld : pWorld);
}

Vector3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(Vector3 pDegrees) { SetRotation(EulerToQuat(pDegrees)); }

Vector3 Transform::lossyScale() const {
    // Multiplies axis by axis and ignores rotations, so it is an approximation when a rotated
    // object sits under an unevenly scaled parent.
    return m_Parent ? m_Parent->lossyScale() * m_LocalScale : m_LocalScale;
}

Vector3 Transform::TransformPoint(Vector3 pLocal) const {
    return Vector3(localToWorldMatrix() * Vector4(pLocal, 1.0f));
}

Vector3 Transform::InverseTransformPoint(Vector3 pWorld) const {
    return Vector3(worldToLocalMatrix() * Vector4(pWorld, 1.0f));
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }

void Transform::SetParent(Transform* pParent, bool pWorldPositionStays) {
    if (pParent == m_Parent) return;
    // IsChildOf also answers true for the transform itself, so this refuses making it its own
    // parent.
    if (pParent && pParent->IsChildOf(this)) return;  // would make a cycle
    // Read before Reparent, while the old parent chain still defines the world values.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    World::Get().Reparent(gameObject(), pParent ? pParent->gameObject() : nullptr);
    // Otherwise the local values stay as they are and the object takes its place relative to the
    // new parent.
    if (pWorldPositionStays) {
        Vector3 parentScale = m_Parent ? m_Parent->lossyScale() : Vector3(1);
        // World scale 2 under a parent of scale 4 gives 0.5. A parent axis of scale 0 gives 0
        // instead of a division by zero.
        m_LocalScale = Vector3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                               parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                               parentScale.z != 0 ? worldScale.z / parentScale.z : 0);
        SetRotation(worldRot);
        SetPosition(worldPos);
    }
}

Transform* Transform::GetChild(int pIndex) const {
    if (pIndex < 0 || pIndex >= int(m_Children.size())) return nullptr;
    return m_Children[pIndex];
}

int Transform::GetSiblingIndex() const { return World::Get().SiblingIndex(gameObject()); }
void Transform::SetSiblingIndex(int pIndex) { World::Get().SetSiblingIndex(gameObject(), pIndex); }
// Stands for the end of the list: an index far above a real sibling count.
void Transform::SetAsLastSibling() { World::Get().SetSiblingIndex(gameObject(), 1 << 30); }

namespace {
// Follows the path from pFrom; siblings that share a name are all tried.
Transform* FindPath(const Transform* pFrom, const std::string& pPath, size_t pStart) {
    // For "A/B" the first call takes "A" and recurses from index 2; without a further slash the
    // rest is the final name.
    size_t slash = pPath.find('/', pStart);
    std::string part = pPath.substr(pStart, slash == std::string::npos ? std::string::npos : slash - pStart);
    for (Transform* c : pFrom->children()) {
        // An object marked for destruction hides its whole subtree from the search.
        if (c->gameObject()->IsDestroyRequested() || c->gameObject()->name() != part) continue;
        if (slash == std::string::npos) return c;
        if (Transform* found = FindPath(c, pPath, slash + 1)) return found;
    }
    return nullptr;
}
}  // namespace

Transform* Transform::Find(const std::string& pPath) const {
    if (pPath.empty()) return nullptr;
    return FindPath(this, pPath, 0);
}

bool Transform::IsChildOf(const Transform* pAncestor) const {
    // Starts at this transform, so it counts as a child of itself; a null ancestor gives false.
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == pAncestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_Parent) t = t->m_Parent;
    return t;
}

std::string Transform::Path() const {
    std::string path = gameObject()->name();
    for (const Transform* t = m_Parent; t; t = t->m_Parent) path = t->gameObject()->name() + "/" + path;
    return path;
}

}  // namespace engine
