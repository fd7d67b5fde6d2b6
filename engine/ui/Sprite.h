#pragma once
#include <memory>
#include <string>

#include "engine/core/MathTypes.h"

namespace engine {

// A region of a texture as UI images show it. Sizes and borders are in texture pixels.
struct Sprite {
    std::string Name;
    // Resource name of the texture the sprite is cut from.
    std::string Texture;
    // Size of the whole texture.
    Vector2 TextureSize{0, 0};
    // The part of the texture the sprite covers (origin bottom-left).
    Rect TextureRect{};
    // Insets kept unstretched by sliced images: left, bottom, right, top.
    Vector4 Border{0, 0, 0, 0};
    // Texture pixels per world unit; with the canvas's reference value it gives UI units.
    float PixelsPerUnit = 100;

    // Width and height of the covered region.
    Vector2 size() const { return {TextureRect.width, TextureRect.height}; }
    bool hasBorder() const { return Border != Vector4(0, 0, 0, 0); }

    // A sprite covering a whole texture of pSize pixels. Negative sizes or borders and a
    // non-positive pixels-per-unit are corrected (with a log line).
    static std::shared_ptr<const Sprite> Create(const std::string& pName, const std::string& pTexture, Vector2 pSize,
                                                Vector4 pBorder = {0, 0, 0, 0}, float pPixelsPerUnit = 100);
};

// Shared, immutable sprite reference; null means no sprite.
using SpriteHandle = std::shared_ptr<const Sprite>;

}  // namespace engine
