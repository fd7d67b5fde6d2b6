#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {

class RectTransform;

// Clips its object and everything below it to its rectangle: outside it nothing below is
// drawn or takes pointer hits.
class Mask : public Component {
public:
    // Draw the graphic on the mask's own object (it clips either way).
    bool showMaskGraphic() const { return m_ShowMaskGraphic; }
    void SetShowMaskGraphic(bool pShow) { m_ShowMaskGraphic = pShow; }

    RectTransform* rectTransform() const;
    // Whether a screen point (pixels, origin top-left) is inside the clipping rectangle.
    bool IsRaycastLocationValid(Vector2 pScreenPoint) const;

    void Awake() override;

private:
    bool m_ShowMaskGraphic = true;
};

}  // namespace engine
