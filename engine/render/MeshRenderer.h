#pragma once
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter;

// Draws the mesh of the MeshFilter on the same object with its materials, one material
// per pass.
class MeshRenderer : public Renderer {
public:
    // Starts with pMaterial (shared) in the first slot when given.
    explicit MeshRenderer(std::shared_ptr<Material> pMaterial = nullptr);

    // The MeshFilter on the same object, or null.
    MeshFilter* meshFilter() const;
    // The mesh drawn, or null when there is no filter or it holds none.
    std::shared_ptr<Mesh> mesh() const;

    // The world-space box around the mesh's bounds; the base box without a mesh.
    Bounds bounds() const override;
};

}  // namespace engine
