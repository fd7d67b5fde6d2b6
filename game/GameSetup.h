#pragma once

// The game's start-up, shared by the player and the tools that run the game as the player
// does: resources and icons, sounds, templates, the start and game scenes and the snapshot
// sections. Returns the index of the first scene to load, the start scene.
int SetUpGame();
