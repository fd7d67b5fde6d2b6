/*
 * Builds sprites from given sizes, borders and scales, replacing unusable numbers with defaults
 * and a log line instead of failing.
 */
#include "engine/ui/Sprite.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<const Sprite> Sprite::Create(const std::string& pName, const std::string& pTexture, Vector2 pSize,
                                             Vector4 pBorder, float pPixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    sprite->Name = pName;
    sprite->Texture = pTexture;
    // The negated comparison catches NaN as well; infinity passes it and needs its own test.
    if (!(pSize.x >= 0 && pSize.y >= 0) || !std::isfinite(pSize.x) || !std::isfinite(pSize.y)) {
        Log::Warning("sprite " + pName + ": bad size, using 0 x 0");
        pSize = {0, 0};
    }
    sprite->TextureSize = pSize;
    sprite->TextureRect = {0, 0, pSize.x, pSize.y};
    // Sides are checked one by one, so {4, -1, 4, 4} becomes {4, 0, 4, 4}.
    for (int i = 0; i < 4; ++i)
        if (!(pBorder[i] >= 0)) {
            Log::Warning("sprite " + pName + ": negative border, using 0");
            pBorder[i] = 0;
        }
    sprite->Border = pBorder;
    if (!(pPixelsPerUnit > 0) || !std::isfinite(pPixelsPerUnit)) {
        Log::Warning("sprite " + pName + ": pixels per unit must be positive, using 100");
        pPixelsPerUnit = 100;
    }
    sprite->PixelsPerUnit = pPixelsPerUnit;
    return sprite;
}

}  // namespace engine
