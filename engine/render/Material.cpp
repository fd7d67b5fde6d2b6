/*
 * Holds a material's shading kind, its draw queue and its named float, colour and vector values,
 * and adds the material shortcuts to Resources. The queue follows from the shading kind at
 * construction and again whenever the kind changes.
 */
#include "engine/render/Material.h"

#include "engine/core/Resources.h"

namespace engine {

Material::Material(std::string pName, ShadingKind pShading)
    : m_Name(std::move(pName)), m_Shading(pShading), m_RenderQueue(DefaultQueue(pShading)) {}

// Whatever queue was held before is replaced by the new kind's default.
void Material::SetShading(ShadingKind pShading) {
    m_Shading = pShading;
    m_RenderQueue = DefaultQueue(pShading);
}

int Material::DefaultQueue(ShadingKind pShading) {
    switch (pShading) {
        case ShadingKind::Transparent:
        case ShadingKind::Glass:
        case ShadingKind::Water:
        case ShadingKind::Particle:
            return TransparentQueue;
        // These kinds are listed rather than left to a default label, so a compiler can warn when
        // a new kind isn't handled. They all fall through to the opaque queue.
        case ShadingKind::Lit:
        case ShadingKind::Unlit:
        case ShadingKind::Ground:
            break;
    }
    return OpaqueQueue;
}

// Looks up without inserting, so asking for an unknown name changes nothing and yields the
// caller's fallback. The colour and vector getters work alike.
float Material::GetFloat(const std::string& pName, float pFallback) const {
    auto it = m_Floats.find(pName);
    return it == m_Floats.end() ? pFallback : it->second;
}

Color Material::GetColor(const std::string& pName, Color pFallback) const {
    auto it = m_Colors.find(pName);
    return it == m_Colors.end() ? pFallback : it->second;
}

Vector4 Material::GetVector(const std::string& pName, Vector4 pFallback) const {
    auto it = m_Vectors.find(pName);
    return it == m_Vectors.end() ? pFallback : it->second;
}

std::shared_ptr<Material> Material::Clone(const std::string& pName) const {
    // The copy constructor carries everything over and only the name is changed: cloning "Water"
    // with an empty name gives "Water (Instance)".
    auto copy = std::make_shared<Material>(*this);
    copy->m_Name = pName.empty() ? m_Name + " (Instance)" : pName;
    return copy;
}

// The typed shortcuts of Resources for this asset type live with the type, so the resource
// registry itself knows no asset types.
void Resources::RegisterMaterial(const std::string& pPath, std::shared_ptr<Material> pMaterial) {
    Register<Material>(pPath, std::move(pMaterial));
}

void Resources::RegisterMaterial(const std::string& pPath, std::function<std::shared_ptr<Material>()> pFactory) {
    Register<Material>(pPath, std::move(pFactory));
}

std::shared_ptr<Material> Resources::LoadMaterial(const std::string& pPath) { return Load<Material>(pPath); }

}  // namespace engine
