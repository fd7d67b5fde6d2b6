#pragma once

// Index of the start scene.
inline constexpr int StartSceneIndex = 0;

// Registers the start scene under StartSceneIndex (its background, logo, title, loading
// indicator, version line and the canvas the consent screen opens on, with the boot routine)
// and the templates the boot creates: "ZelGameStartRoot" and the service object.
void RegisterStartScene();
