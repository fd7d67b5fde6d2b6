#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Pixels of a texture kept in memory: RGBA, 8 bits a channel, rows from the top down.
// Register one with Resources::Register<TextureData>(name, ...) and sprites or raw images
// naming that texture draw it; nothing here needs a graphics device.
struct TextureData {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;

    // Positive size and exactly four bytes a pixel.
    bool valid() const { return Width > 0 && Height > 0 && Pixels.size() == size_t(Width) * size_t(Height) * 4; }

    // A texture of the given size filled with one colour (channels 0..255). A size that is
    // not positive gives an empty texture (with a log line).
    static std::shared_ptr<TextureData> Create(int pWidth, int pHeight, std::uint32_t pRgba = 0xffffffffu);
};

}  // namespace engine
