#pragma once

// The game's start-up, shared by the player and the tools that run the game as the player
// does: game data, resources and icons, sounds, templates, the scene, the snapshot section and
// the persistent service object. Returns the index of the first scene to load.
int SetUpGame();
