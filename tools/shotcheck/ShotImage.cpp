#include "tools/shotcheck/ShotImage.h"

#include <SDL.h>
#include <SDL_image.h>

ShotImage::ShotImage(int pWidth, int pHeight, ShotRgb pFill)
    : m_Width(pWidth), m_Height(pHeight), m_Pixels(std::size_t(pWidth) * std::size_t(pHeight), pFill) {}

std::optional<ShotImage> ShotImage::Load(const std::string& pPath, std::string& pError) {
    SDL_Surface* loaded = IMG_Load(pPath.c_str());
    if (!loaded) {
        pError = "can't read the picture " + pPath + ": " + IMG_GetError();
        return std::nullopt;
    }
    // Whatever the file's layout, read it as packed bytes R, G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        pError = "can't convert the picture " + pPath + ": " + SDL_GetError();
        return std::nullopt;
    }
    ShotImage image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch);
        for (int x = 0; x < rgba->w; ++x) image.Set(x, y, {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]});
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    if (image.width() == 0 || image.height() == 0) {
        pError = "the picture " + pPath + " has no pixels";
        return std::nullopt;
    }
    return image;
}
