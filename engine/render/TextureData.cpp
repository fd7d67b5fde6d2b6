/*
 * Builds an in-memory texture of one colour, checking the size before sizing the pixel buffer, so
 * a refused size still returns a non-null object, with valid() false.
 */
#include "engine/render/TextureData.h"

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<TextureData> TextureData::Create(int pWidth, int pHeight, std::uint32_t pRgba) {
    auto texture = std::make_shared<TextureData>();
    if (pWidth <= 0 || pHeight <= 0 || pWidth > 16384 || pHeight > 16384) {
        Log::Warning("texture data: size " + std::to_string(pWidth) + "x" + std::to_string(pHeight) +
                     " is out of range, making an empty texture");
        return texture;
    }
    texture->Width = pWidth;
    texture->Height = pHeight;
    texture->Pixels.resize(size_t(pWidth) * size_t(pHeight) * 4);
    // Shifts put red first whatever the machine's byte order: 0x11223344 gives 0x11, 0x22, 0x33,
    // 0x44, repeated below for each pixel.
    const std::uint8_t rgba[4] = {std::uint8_t(pRgba >> 24), std::uint8_t(pRgba >> 16), std::uint8_t(pRgba >> 8),
                                  std::uint8_t(pRgba)};
    for (size_t i = 0; i < texture->Pixels.size(); ++i) texture->Pixels[i] = rgba[i % 4];
    return texture;
}

}  // namespace engine
