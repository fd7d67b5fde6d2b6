#pragma once
#include <string>

#include "engine/core/MathTypes.h"

// Registers with engine::Resources the container and ball templates, the twelve container and
// twelve ball skin models, the fourteen ball colour materials and the eight water materials.
// Registering again replaces the earlier entries.
void RegisterGameResources();

// "_Balls/skin_{pType}_{pIndex:D3}": the skin model of a type ("ball" or "container").
std::string SkinModelPath(const std::string& pType, int pIndex);
// "_Balls/skin_ball_color_{pTypeIndex:D3}": the material of a ball colour id.
std::string BallColorMaterialPath(int pTypeIndex);
// "_Water/water_{pIndex:D3}": a water material, 1 to 8.
std::string WaterMaterialPath(int pIndex);
// The skin of pType in use: the stored "CurSkinFor{pType}", 1 when absent.
int CurrentSkinIndex(const std::string& pType);

// The board's ground colour (display sRGB), chosen together with the ball colours so that every
// ball stands clear of it.
engine::Color BoardGroundColor();
// Strength of the slow light drifting over the open water ("_DriftLight" of every water material).
inline constexpr float WaterDriftLight = 1.0f;
