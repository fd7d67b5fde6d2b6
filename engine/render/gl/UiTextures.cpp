/*
 * Turns image names into GL textures and caches the result by name. Get prefers registered data,
 * falls back to a PNG, hands the pixels to Upload and remembers which data the texture came from,
 * so a later call can tell whether to upload again. Names that give no image share the one white
 * texture that White makes on first demand. Release needs the GL context still current; a Get
 * after it starts from an empty cache.
 */
#include "engine/render/gl/UiTextures.h"

#include <epoxy/gl.h>

#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/PngFile.h"
#include "engine/render/TextureData.h"

namespace engine {
namespace {

// Reads a PNG under the assets folder into RGBA rows, top row first.
std::shared_ptr<TextureData> LoadPng(const std::string& pName) {
    std::filesystem::path path(pName);
    // Appends instead of replacing, so a dotted name such as "a.b" becomes "a.b.png".
    if (path.extension() != ".png") path += ".png";
    if (path.is_relative()) path = std::filesystem::path(BALLSORT_ASSETS_DIR) / path;
    std::error_code error;
    // A missing file is silent here because Get logs it; the error_code overload keeps a failed
    // check from throwing.
    if (!std::filesystem::exists(path, error)) return nullptr;
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    std::string problem;
    if (!PngFile::Read(path.string(), pixels, w, h, problem)) {
        Log::Warning("ui texture " + path.string() + " does not load: " + problem);
        return nullptr;
    }
    auto data = TextureData::Create(w, h, 0);
    data->Pixels = std::move(pixels);
    return data;
}

}  // namespace

unsigned int UiTextures::Upload(const TextureData& pData, unsigned int pExisting) {
    GLuint texture = pExisting;
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows go in bottom first, so texture coordinates start at the bottom-left like sprites'.
    size_t row = size_t(pData.Width) * 4;
    // With 3 rows, y = 0 copies source row 2, y = 1 row 1 and y = 2 row 0.
    std::vector<std::uint8_t> flipped(pData.Pixels.size());
    for (int y = 0; y < pData.Height; ++y)
        std::memcpy(flipped.data() + size_t(y) * row, pData.Pixels.data() + size_t(pData.Height - 1 - y) * row, row);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pData.Width, pData.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // Only level 0 is uploaded, and GL's default minifying filter needs mipmaps, so the texture
    // would be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

unsigned int UiTextures::White() {
    if (!m_White) m_White = Upload(*TextureData::Create(1, 1), 0);
    return m_White;
}

unsigned int UiTextures::Get(const std::string& pName) {
    if (pName.empty()) return White();
    auto it = m_Entries.find(pName);
    std::shared_ptr<TextureData> registered = Resources::Load<TextureData>(pName);
    // A texture read from a file has a null source, so registering data under its name later
    // replaces it. If the registered data disappears, the cached texture stays in use.
    if (it != m_Entries.end() && (!registered || registered == it->second.source)) return it->second.texture;
    Entry entry = it != m_Entries.end() ? it->second : Entry{};
    // The white texture is shared; uploading into it or deleting it here would change every other
    // name that uses it.
    if (entry.texture == m_White) entry.texture = 0;
    std::shared_ptr<TextureData> data = registered ? registered : LoadPng(pName);
    if (data && data->valid()) {
        entry.texture = Upload(*data, entry.texture);
        entry.source = registered;
    } else {
        Log::Warning("ui texture \"" + pName + "\" is neither registered nor a PNG under the assets; drawn plain");
        if (entry.texture) glDeleteTextures(1, &entry.texture);
        entry.texture = White();
        entry.source = registered;
    }
    // Failures are stored too, so the file is not looked for and the warning not repeated on each
    // call.
    m_Entries[pName] = entry;
    return entry.texture;
}

void UiTextures::Release() {
    for (auto& [name, entry] : m_Entries)
        if (entry.texture && entry.texture != m_White) glDeleteTextures(1, &entry.texture);
    m_Entries.clear();
    if (m_White) glDeleteTextures(1, &m_White);
    m_White = 0;
}

}  // namespace engine
