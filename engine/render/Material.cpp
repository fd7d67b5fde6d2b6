#include "engine/Material.h"

namespace engine {

Material::Material(std::string pName, ShadingKind pShading)
    : m_Name(std::move(pName)), m_Shading(pShading), m_RenderQueue(DefaultQueue(pShading)) {}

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
        case ShadingKind::Lit:
        case ShadingKind::Unlit:
        case ShadingKind::Ground:
            break;
    }
    return OpaqueQueue;
}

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
    auto copy = std::make_shared<Material>(*this);
    copy->m_Name = pName.empty() ? m_Name + " (Instance)" : pName;
    return copy;
}

}  // namespace engine
