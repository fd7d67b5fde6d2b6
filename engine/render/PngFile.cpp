/*
 * Reads and writes PNG files through libpng's simplified API, which works on one png_image control
 * structure. Both ways use the same packed RGBA layout, so what Read returns can be passed
 * straight to Write. Failures come back as false with a message.
 */
#include "engine/render/PngFile.h"

#include <png.h>

#include <cstring>

namespace engine {

bool PngFile::Read(const std::string& pPath, std::vector<std::uint8_t>& pRgba, int& pWidth, int& pHeight,
                   std::string& pError) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, pPath.c_str())) {
        pError = image.message;
        png_image_free(&image);
        return false;
    }
    // Set after the header is read, since that step fills in the file's own format; libpng then
    // converts to RGBA. PNG_IMAGE_SIZE depends on it too.
    image.format = PNG_FORMAT_RGBA;
    // A broken header can claim any size; refuse what could not be a picture of ours before
    // allocating for it.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        pError = "size " + std::to_string(image.width) + "x" + std::to_string(image.height) + " out of range";
        png_image_free(&image);
        return false;
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        pError = image.message;
        png_image_free(&image);
        return false;
    }
    // The outputs are assigned after decoding succeeds, so a failed read leaves the caller's
    // pixels and size as they were.
    pWidth = int(image.width);
    pHeight = int(image.height);
    pRgba = std::move(pixels);
    return true;
}

bool PngFile::Write(const std::string& pPath, const std::uint8_t* pRgba, int pWidth, int pHeight,
                    std::string& pError) {
    if (!pRgba || pWidth <= 0 || pHeight <= 0) {
        pError = "no pixels";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(pWidth);
    image.height = png_uint_32(pHeight);
    image.format = PNG_FORMAT_RGBA;
    // The row stride counts components, four per pixel.
    if (!png_image_write_to_file(&image, pPath.c_str(), 0, pRgba, png_int_32(pWidth) * 4, nullptr)) {
        pError = image.message[0] ? image.message : "can't write the file";
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace engine
