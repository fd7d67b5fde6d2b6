#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {

class Canvas;
class Material;
class RectTransform;

// A visible UI element filling its object's rectangle. It takes pointer hits while
// raycastTarget is on, it is under an enabled canvas and every canvas group above allows it.
// Drawing is added elsewhere; layout and hit tests need only the rectangle.
class Graphic : public Component {
public:
    Color color() const { return m_Color; }
    void SetColor(Color pColor) { m_Color = pColor; }
    // Material drawn with; null means the default UI material.
    const std::shared_ptr<Material>& material() const { return m_Material; }
    void SetMaterial(std::shared_ptr<Material> pMaterial) { m_Material = std::move(pMaterial); }
    // Whether this graphic can be the target of pointer events.
    bool raycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool pValue) { m_RaycastTarget = pValue; }

    RectTransform* rectTransform() const;
    // Nearest enabled canvas at or above this object; null when there is none.
    Canvas* canvas() const;
    // Opacity as drawn: the colour's alpha times the canvas groups above.
    float EffectiveAlpha() const;

    // Extra test for a screen point (pixels, origin top-left) already inside the rectangle;
    // a graphic with holes or a shape answers false outside it. True here.
    virtual bool Raycast(Vector2 pScreenPoint) const { return true; }
    // False for a graphic whose mesh is empty: it is not drawn but still takes hits.
    virtual bool DrawsMesh() const { return true; }
    // Sizes the rectangle to the content's own size, where the graphic has one.
    virtual void SetNativeSize() {}

    void Awake() override;

private:
    Color m_Color = Color::White();
    std::shared_ptr<Material> m_Material;
    bool m_RaycastTarget = true;
};

}  // namespace engine
