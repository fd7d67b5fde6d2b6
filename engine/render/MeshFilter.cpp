/*
 * Stores and swaps the shared mesh pointer, which may be null.
 */
#include "engine/render/MeshFilter.h"

namespace engine {

MeshFilter::MeshFilter(std::shared_ptr<Mesh> pMesh) : m_Mesh(std::move(pMesh)) {}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> pMesh) { m_Mesh = std::move(pMesh); }

}  // namespace engine
