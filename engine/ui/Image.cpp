/*
 * Guards the fill amount and converts sprite pixels to UI units for native sizing.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace engine {

void Image::SetFillAmount(float pAmount) {
    // Clamping would let NaN through, so it is turned away first.
    if (std::isnan(pAmount)) {
        Log::Warning("image " + name() + ": fill amount is not a number, keeping " + std::to_string(m_FillAmount));
        return;
    }
    m_FillAmount = std::clamp(pAmount, 0.0f, 1.0f);
}

float Image::pixelsPerUnit() const {
    float spritePpu = m_Sprite ? m_Sprite->PixelsPerUnit : 100;
    Canvas* c = canvas();
    float reference = c ? c->referencePixelsPerUnit() : 100;
    // A sprite at 200 on a canvas at 100 gives 2, so 300 pixels become 150 units.
    return spritePpu / reference;
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!m_Sprite || !rt) return;
    Vector2 size = m_Sprite->size() / pixelsPerUnit();
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(size);
}

}  // namespace engine
