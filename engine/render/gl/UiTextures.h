#pragma once
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

struct TextureData;

// GL textures of the images UI graphics name: textures registered in memory as TextureData
// resources first, else PNG files under the assets folder ("icons/star" or "icons/star.png").
// A name that gives nothing draws as plain white (logged once). Needs a GL context.
class UiTextures {
public:
    // The texture for a name (uploaded on first use; again when its registered data changes).
    unsigned int Get(const std::string& pName);
    // A 1x1 white texture for untextured graphics.
    unsigned int White();
    // Deletes every texture (the GL context is going away).
    void Release();

private:
    struct Entry {
        unsigned int texture = 0;
        std::shared_ptr<TextureData> source;
    };
    unsigned int Upload(const TextureData& pData, unsigned int pExisting);

    std::unordered_map<std::string, Entry> m_Entries;
    unsigned int m_White = 0;
};

}  // namespace engine
