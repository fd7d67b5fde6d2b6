/*
 * Keeps a registry of every constructed renderer and the material slots each one draws with. Slots
 * start out shared; asking for material() or materials() swaps in a private clone, so changes to
 * it don't reach other renderers. m_Owned runs parallel to m_Materials and marks the slots already
 * cloned.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

namespace {
// Never freed: renderers may outlive any static at process exit.
std::vector<Renderer*>& Registry() {
    static auto* renderers = new std::vector<Renderer*>();
    return *renderers;
}
}  // namespace

Renderer::Renderer() { Registry().push_back(this); }

Renderer::~Renderer() { std::erase(Registry(), this); }

// The live list itself: creating or destroying a renderer while looping over it invalidates the
// iteration.
const std::vector<Renderer*>& Renderer::All() { return Registry(); }

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return m_Materials.empty() ? nullptr : m_Materials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> pMaterial) {
    if (m_Materials.empty()) {
        m_Materials.push_back(std::move(pMaterial));
        m_Owned.push_back(false);
        return;
    }
    m_Materials[0] = std::move(pMaterial);
    // The new material is shared again, so the next material() call clones it.
    m_Owned[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> pMaterials) {
    m_Materials = std::move(pMaterials);
    m_Owned.assign(m_Materials.size(), false);
}

// Clones once per assigned material; later calls return the same copy. A null slot stays null.
// pSlot must be a valid index.
std::shared_ptr<Material> Renderer::PrivateCopy(size_t pSlot) {
    if (!m_Owned[pSlot] && m_Materials[pSlot]) {
        m_Materials[pSlot] = m_Materials[pSlot]->Clone();
        m_Owned[pSlot] = true;
    }
    return m_Materials[pSlot];
}

std::shared_ptr<Material> Renderer::material() { return m_Materials.empty() ? nullptr : PrivateCopy(0); }

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (size_t i = 0; i < m_Materials.size(); ++i) PrivateCopy(i);
    return m_Materials;
}

Bounds Renderer::bounds() const {
    Transform* t = transform();
    return {t ? t->position() : Vector3(0), Vector3(0)};
}

}  // namespace engine
