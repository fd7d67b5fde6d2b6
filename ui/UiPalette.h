#pragma once
#include <map>
#include <string>
#include <utility>

#include "engine/core/MathTypes.h"
#include "engine/ui/Sprite.h"

// The shared look of the game's UI templates: colours and the procedural (signed-distance)
// sprites panels, buttons, toasts and icons are drawn with. Sprites are made once and shared.
namespace UiPalette {

// Warm cream panel with dark brown titles and body text.
inline constexpr engine::Color Panel{0.98f, 0.95f, 0.89f, 1};
inline constexpr engine::Color Title{0.30f, 0.22f, 0.16f, 1};
inline constexpr engine::Color Body{0.42f, 0.33f, 0.26f, 1};
// Text on coloured buttons and on dark surfaces.
inline constexpr engine::Color Label{1, 1, 1, 1};
// Button colours: confirm, cancel, neutral action, reward.
inline constexpr engine::Color Confirm{0.36f, 0.72f, 0.31f, 1};
inline constexpr engine::Color Cancel{0.86f, 0.38f, 0.32f, 1};
inline constexpr engine::Color Action{0.27f, 0.56f, 0.89f, 1};
inline constexpr engine::Color Reward{0.98f, 0.68f, 0.18f, 1};
// Full-screen dimming behind popups.
inline constexpr engine::Color Dim{0, 0, 0, 0.9f};
// The toast and other dark, translucent overlays.
inline constexpr engine::Color Overlay{0.11f, 0.11f, 0.14f, 0.88f};
// Coins: face and rim.
inline constexpr engine::Color Coin{1.0f, 0.80f, 0.22f, 1};
inline constexpr engine::Color CoinRim{0.80f, 0.52f, 0.08f, 1};

// A sprite drawn by the signed-distance shape described in pQuery (the part after "sdf:", e.g.
// "roundrect?r=24&shadow=8"), pSize pixels, with pBorder kept unstretched when sliced.
inline engine::SpriteHandle Sdf(const std::string& pQuery, engine::Vector2 pSize, engine::Vector4 pBorder = {0, 0, 0, 0}) {
    // One sprite per shape, size and border: the same shape may be asked for at several sizes.
    static std::map<std::string, engine::SpriteHandle> cache;
    std::string key = pQuery;
    for (float v : {pSize.x, pSize.y, pBorder.x, pBorder.y, pBorder.z, pBorder.w}) key += '|' + std::to_string(v);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    engine::SpriteHandle sprite = engine::Sprite::Create(pQuery, "sdf:" + pQuery, pSize, pBorder);
    cache.emplace(std::move(key), sprite);
    return sprite;
}

// Rounded panel with a soft drop shadow; use as a sliced image.
inline engine::SpriteHandle PanelSprite() {
    return Sdf("roundrect?r=36&shadow=14&grad=0.08", {112, 112}, {40, 40, 40, 40});
}

// Pill-shaped button with shadow, shading and a glossy top; use as a sliced image tinted
// with a button colour.
inline engine::SpriteHandle ButtonSprite() {
    return Sdf("roundrect?r=-1&shadow=6&sy=-4&grad=0.2&gloss=0.35", {96, 96}, {44, 44, 44, 44});
}

// Flat pill with a soft shadow for toasts and badges; use as a sliced image.
inline engine::SpriteHandle PillSprite() {
    return Sdf("roundrect?r=-1&shadow=10&sy=-3", {96, 96}, {44, 44, 44, 44});
}

// A round coin with a darker rim, gloss and a small shadow; tint with Coin for the face.
inline engine::SpriteHandle CoinSprite() { return Sdf("circle?outline=6&oc=cc8514&shadow=4&gloss=0.45&grad=0.2", {96, 96}); }

}  // namespace UiPalette
