/*
 * Looks up the sibling MeshFilter on every call, so mesh() and bounds() follow a filter that is
 * added, removed or given another mesh later.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"

namespace engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Material> pMaterial) {
    if (pMaterial) SetSharedMaterial(std::move(pMaterial));
}

MeshFilter* MeshRenderer::meshFilter() const { return gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr; }

std::shared_ptr<Mesh> MeshRenderer::mesh() const {
    MeshFilter* filter = meshFilter();
    return filter ? filter->mesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    std::shared_ptr<Mesh> m = mesh();
    if (!m || !transform()) return Renderer::bounds();
    // The mesh's own box is in local space, so the object's matrix carries it into the world.
    return m->bounds().Transformed(transform()->localToWorldMatrix());
}

}  // namespace engine
