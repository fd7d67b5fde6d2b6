#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// PNG files read and written as packed 8-bit RGBA rows, top row first, through libpng (which
// the font rasteriser loads anyway), so no image library with its many decoders is needed.
class PngFile {
public:
    // Reads any PNG (grey, palette, 16-bit, with or without alpha) as RGBA; false with
    // pError set when the file is missing, not a PNG or broken.
    static bool Read(const std::string& pPath, std::vector<std::uint8_t>& pRgba, int& pWidth, int& pHeight,
                     std::string& pError);
    // Writes pWidth x pHeight RGBA pixels (rows of pWidth * 4 bytes); false with pError set
    // when the file can't be written.
    static bool Write(const std::string& pPath, const std::uint8_t* pRgba, int pWidth, int pHeight,
                      std::string& pError);
};

}  // namespace engine
