#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {

// Position, rotation and scale of an object relative to its parent, and the hierarchy:
// parent, ordered children, sibling index.
class Transform : public Component {
public:
    virtual Vector3 localPosition() const { return m_LocalPosition; }
    virtual void SetLocalPosition(Vector3 pPosition);
    Quaternion localRotation() const { return m_LocalRotation; }
    void SetLocalRotation(Quaternion pRotation);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 pDegrees);
    Vector3 localScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 pScale);

    Vector3 position() const;
    void SetPosition(Vector3 pWorld);
    Quaternion rotation() const;
    void SetRotation(Quaternion pWorld);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 pDegrees);
    Vector3 lossyScale() const;

    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 pLocal) const;
    Vector3 InverseTransformPoint(Vector3 pWorld) const;
    Vector3 forward() const;
    Vector3 up() const;
    Vector3 right() const;

    Transform* parent() const { return m_Parent; }
    // Re-parents; with pWorldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* pParent, bool pWorldPositionStays = true);
    int childCount() const { return int(m_Children.size()); }
    Transform* GetChild(int pIndex) const;
    const std::vector<Transform*>& children() const { return m_Children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int pIndex);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by name or by path "A/B/C" relative to this transform (inactive included).
    Transform* Find(const std::string& pPath) const;
    bool IsChildOf(const Transform* pAncestor) const;
    Transform* root();
    // "Root/Child/Name" from the scene root.
    std::string Path() const;

protected:
    friend class GameObject;
    friend class World;
    Vector3 m_LocalPosition{0, 0, 0};
    Quaternion m_LocalRotation{1, 0, 0, 0};
    Vector3 m_LocalScale{1, 1, 1};
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
};

}  // namespace engine
