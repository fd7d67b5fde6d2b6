#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// A graphic showing a texture (or part of it) directly, without a sprite.
class RawImage : public Graphic {
public:
    // Resource name of the texture; empty means none (drawn as plain colour).
    const std::string& texture() const { return m_Texture; }
    // The texture and its size in pixels (the size is needed only by SetNativeSize).
    void SetTexture(const std::string& pTexture, Vector2 pPixelSize = {0, 0});
    Vector2 textureSize() const { return m_TextureSize; }
    // Part of the texture shown, in texture coordinates 0..1 (default the whole texture).
    Rect uvRect() const { return m_UvRect; }
    void SetUvRect(Rect pRect) { m_UvRect = pRect; }

    // Sets the rectangle's size to the shown part of the texture in pixels, collapsing the
    // anchors to their minimum corner. Does nothing when the texture size is unknown.
    void SetNativeSize() override;

private:
    std::string m_Texture;
    Vector2 m_TextureSize{0, 0};
    Rect m_UvRect{0, 0, 1, 1};
};

}  // namespace engine
