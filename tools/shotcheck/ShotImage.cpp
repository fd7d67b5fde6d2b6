/*
 * Builds pictures filled with one colour and loads PNG files into the same row-by-row RGB form.
 */
#include "tools/shotcheck/ShotImage.h"

#include "engine/render/PngFile.h"

ShotImage::ShotImage(int pWidth, int pHeight, ShotRgb pFill)
    : m_Width(pWidth), m_Height(pHeight), m_Pixels(std::size_t(pWidth) * std::size_t(pHeight), pFill) {}

std::optional<ShotImage> ShotImage::Load(const std::string& pPath, std::string& pError) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    if (!engine::PngFile::Read(pPath, rgba, w, h, error)) {
        pError = "can't read the picture " + pPath + ": " + error;
        return std::nullopt;
    }
    ShotImage image(w, h);
    for (int y = 0; y < h; ++y) {
        // The reader's buffer has four bytes a pixel, so row y starts at y * w * 4; the fourth
        // byte, alpha, is dropped.
        const std::uint8_t* row = rgba.data() + std::size_t(y) * std::size_t(w) * 4;
        for (int x = 0; x < w; ++x) image.Set(x, y, {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]});
    }
    return image;
}
