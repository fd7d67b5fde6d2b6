#pragma once
#include <optional>
#include <string>

#include "engine/core/MathTypes.h"

namespace engine {

class GameObject;

// Questions tools ask about scene objects: where they are on screen and what text they show.
class SceneQuery {
public:
    // A UI object: the centre of its rectangle; a 3D object: the screen projection of its
    // collider's centre (or of its position without a collider), by the main camera.
    // Pixels, origin top-left. Nullopt when it can't be placed (no canvas, no camera).
    static std::optional<Vector2> ScreenPoint(const GameObject* pObject);
    // A UI object of a screen-space canvas: the screen-aligned box around its rectangle
    // (pixels, x, y its top-left corner). Nullopt for anything else.
    static std::optional<Rect> ScreenRect(const GameObject* pObject);
    // The text the object shows, if it carries a text component.
    static std::optional<std::string> ShownText(const GameObject* pObject);
};

}  // namespace engine
