/*
 * Holds a raw image's texture name and checked pixel size, and turns that size into a rectangle
 * size on request.
 */
#include "engine/ui/RawImage.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"

namespace engine {

void RawImage::SetTexture(const std::string& pTexture, Vector2 pPixelSize) {
    m_Texture = pTexture;
    if (!(pPixelSize.x >= 0 && pPixelSize.y >= 0) || !std::isfinite(pPixelSize.x) || !std::isfinite(pPixelSize.y)) {
        Log::Warning("raw image " + name() + ": bad texture size for " + pTexture + ", size unknown");
        pPixelSize = {0, 0};
    }
    m_TextureSize = pPixelSize;
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || m_TextureSize == Vector2(0, 0)) return;
    // With both anchors on one point, the size delta is the full size: 256 pixels at uv width 0.5
    // give 128.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({std::round(m_TextureSize.x * m_UvRect.width), std::round(m_TextureSize.y * m_UvRect.height)});
}

}  // namespace engine
