#pragma once
#include <memory>
#include <string>

namespace engine {
struct TextureData;
}

// Registers the skin store pictures with engine::Resources: sprites "_Balls/ball_icon_001"
// .. "_012" and "_Balls/container_icon_001" .. "_012", each cut whole from a texture of the
// same name. A texture is drawn from its skin model on first use (IconSize square, with a
// transparent background); ball skins wear ball colour 1. Call after RegisterGameResources.
void RegisterGameIcons();

// Side of an icon texture, in pixels.
constexpr int IconSize = 128;

// The picture of skin pIndex of pType ("ball" or "container"), drawn now from its model;
// a transparent picture (logged) when the skin has no model.
std::shared_ptr<engine::TextureData> RenderSkinIcon(const std::string& pType, int pIndex);
