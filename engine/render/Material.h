#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/MathTypes.h"

namespace engine {

// How a material is shaded when drawn.
enum class ShadingKind {
    Lit,          // diffuse and specular light
    Unlit,        // flat colour times texture
    Transparent,  // lit, blended by alpha
    Glass,        // see-through with highlights and rim light
    Water,        // animated, blended surface
    Ground,       // lit, receives the board's shadow
    Particle,     // additive or blended sprites
};

// The look of a surface: a colour, an optional texture, a shading kind and named extra
// parameters. Materials are shared by value through shared_ptr; Clone makes an
// independent copy whose changes don't reach the original.
class Material {
public:
    static constexpr int OpaqueQueue = 2000;
    static constexpr int TransparentQueue = 3000;

    explicit Material(std::string pName = "Material", ShadingKind pShading = ShadingKind::Lit);

    const std::string& name() const { return m_Name; }
    void SetName(std::string pName) { m_Name = std::move(pName); }
    Color color() const { return m_Color; }
    void SetColor(Color pColor) { m_Color = pColor; }
    // Resource path of the main texture; empty for none.
    const std::string& texture() const { return m_Texture; }
    void SetTexture(std::string pPath) { m_Texture = std::move(pPath); }
    ShadingKind shading() const { return m_Shading; }
    // Also resets the render queue to the kind's default.
    void SetShading(ShadingKind pShading);
    // Drawing order: lower queues draw first; from TransparentQueue on, blended back to front.
    int renderQueue() const { return m_RenderQueue; }
    void SetRenderQueue(int pQueue) { m_RenderQueue = pQueue; }
    bool isTransparent() const { return m_RenderQueue >= TransparentQueue; }

    // Named parameters; Get returns pFallback when the name was never set.
    void SetFloat(const std::string& pName, float pValue) { m_Floats[pName] = pValue; }
    float GetFloat(const std::string& pName, float pFallback = 0) const;
    bool HasFloat(const std::string& pName) const { return m_Floats.count(pName) != 0; }
    void SetColor(const std::string& pName, Color pValue) { m_Colors[pName] = pValue; }
    Color GetColor(const std::string& pName, Color pFallback = Color::White()) const;
    bool HasColor(const std::string& pName) const { return m_Colors.count(pName) != 0; }
    void SetVector(const std::string& pName, Vector4 pValue) { m_Vectors[pName] = pValue; }
    Vector4 GetVector(const std::string& pName, Vector4 pFallback = Vector4(0)) const;
    bool HasVector(const std::string& pName) const { return m_Vectors.count(pName) != 0; }
    const std::map<std::string, float>& floats() const { return m_Floats; }
    const std::map<std::string, Color>& colors() const { return m_Colors; }
    const std::map<std::string, Vector4>& vectors() const { return m_Vectors; }

    // An independent copy named pName, or "<name> (Instance)" when pName is empty.
    std::shared_ptr<Material> Clone(const std::string& pName = "") const;

    // The default render queue of a shading kind.
    static int DefaultQueue(ShadingKind pShading);

private:
    std::string m_Name;
    Color m_Color = Color::White();
    std::string m_Texture;
    ShadingKind m_Shading;
    int m_RenderQueue;
    std::map<std::string, float> m_Floats;
    std::map<std::string, Color> m_Colors;
    std::map<std::string, Vector4> m_Vectors;
};

}  // namespace engine
