#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/Mesh.h"

namespace engine::facingorder {

// True when the triangle starting at index pFirst of pMesh faces pEye (in the mesh's own space):
// its winding is counter-clockwise seen from there, as the GL's default front face; pMirrored
// (a model that mirrors) turns that over.
inline bool Faces(const Mesh& pMesh, std::size_t pFirst, Vector3 pEye, bool pMirrored) {
    const Vector3& a = pMesh.vertices[pMesh.indices[pFirst]];
    const Vector3 normal = glm::cross(pMesh.vertices[pMesh.indices[pFirst + 1]] - a,
                                      pMesh.vertices[pMesh.indices[pFirst + 2]] - a);
    return (glm::dot(normal, pEye - a) > 0.0f) != pMirrored;
}

// Appends pMesh's triangles to pOut as seen from pEyeWorld with the model pModel: first those
// facing away (the far side), then those facing the eye, each side in the mesh's own order. One
// draw of them blends as a pass over the far side and then one over the near side would. The
// mesh must be valid (Mesh::IsValid).
inline void FarSideFirst(const Mesh& pMesh, const Matrix4& pModel, Vector3 pEyeWorld, std::vector<std::uint32_t>& pOut) {
    const Vector3 eye = Vector3(glm::inverse(pModel) * Vector4(pEyeWorld, 1.0f));
    const bool mirrored = glm::determinant(glm::mat3(pModel)) < 0.0f;
    const std::size_t count = pMesh.indices.size() / 3 * 3;
    for (bool nearSide : {false, true})
        for (std::size_t t = 0; t < count; t += 3)
            if (Faces(pMesh, t, eye, mirrored) == nearSide)
                pOut.insert(pOut.end(), pMesh.indices.begin() + std::ptrdiff_t(t), pMesh.indices.begin() + std::ptrdiff_t(t + 3));
}

}  // namespace engine::facingorder
