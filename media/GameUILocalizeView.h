#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"

// Binds the object's UI text (or UI image) to a text key: the first time the object is
// enabled, before its first frame, the text becomes the key's text in the current language
// (an image gets the sprite whose resource path the text names). Later enablings keep it.
class GameUILocalizeView : public engine::Component {
public:
    GameUILocalizeView() = default;
    explicit GameUILocalizeView(std::string pKey, std::vector<std::string> pPosStrs = {})
        : key(std::move(pKey)), PosStrs(std::move(pPosStrs)) {}

    // The text key; empty takes the UI text's current content as the key.
    std::string key;
    // Suffixes of which one, picked at random, is appended to the key.
    std::vector<std::string> PosStrs;
    bool mStarted = false;

    void OnEnable() override;
    void Start() override;

    // Looks the key up and shows its text.
    void OnLocalize();
    // Shows a looked-up value: the UI text's content, or the sprite it names on the UI image.
    void SetValue(const std::string& pValue);

    // Seeds the suffix pick (tests).
    static void SeedRandom(std::uint32_t pSeed);
};
