#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

// Holds the mesh an object's MeshRenderer draws. Meshes are shared, not copied.
class MeshFilter : public Component {
public:
    explicit MeshFilter(std::shared_ptr<Mesh> pMesh = nullptr);

    const std::shared_ptr<Mesh>& mesh() const { return m_Mesh; }
    void SetMesh(std::shared_ptr<Mesh> pMesh);

private:
    std::shared_ptr<Mesh> m_Mesh;
};

}  // namespace engine
