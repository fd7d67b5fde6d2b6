#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One pixel's display colour, 8 bits a channel.
struct ShotRgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// A picture held as rows of RGB pixels, top row first.
class ShotImage {
public:
    ShotImage() = default;
    // A pWidth x pHeight picture filled with pFill.
    ShotImage(int pWidth, int pHeight, ShotRgb pFill = {});

    // Reads a PNG; nullopt with pError set when it can't.
    static std::optional<ShotImage> Load(const std::string& pPath, std::string& pError);

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    bool Contains(int pX, int pY) const { return pX >= 0 && pY >= 0 && pX < m_Width && pY < m_Height; }
    // The pixel at column pX, row pY (row 0 at the top); both must be inside.
    ShotRgb At(int pX, int pY) const { return m_Pixels[std::size_t(pY) * std::size_t(m_Width) + std::size_t(pX)]; }
    void Set(int pX, int pY, ShotRgb pColor) { m_Pixels[std::size_t(pY) * std::size_t(m_Width) + std::size_t(pX)] = pColor; }

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<ShotRgb> m_Pixels;
};
