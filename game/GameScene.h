#pragma once

// Index of the game scene.
inline constexpr int GameSceneIndex = 1;

// Registers the game scene under GameSceneIndex: the camera looking at the board, the ground and
// water, the drag plane, the canvas with the input surface, the level title, the main-screen
// buttons (settings, level select, reset, skin unlock with its hint badge, skip, debug) and the
// popup root, the win effect and the level controller wired to them.
void RegisterGameScene();
