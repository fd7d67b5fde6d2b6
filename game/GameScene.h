#pragma once

// Index of the game scene.
inline constexpr int GameSceneIndex = 1;

// UI layout size of the game scene's canvas. The canvas scales with the screen height, as the
// perspective view of the board does, so UI points stay over the same board points on every
// portrait aspect ratio.
inline constexpr float GameCanvasReferenceWidth = 720.0f;
inline constexpr float GameCanvasReferenceHeight = 1280.0f;

// Registers the game scene under GameSceneIndex: the camera looking at the board, the ground and
// water, the drag plane, the canvas with the input surface, the level title, the main-screen
// buttons (settings, level select, reset, skin unlock with its hint badge, skip, debug) and the
// popup root, the win effect and the level controller wired to them.
void RegisterGameScene();
