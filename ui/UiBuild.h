#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

// UI layout size of the game scene's canvas. The whole area stays in view on every screen, and
// the board camera keeps the same scale (GameBoardFraming), so UI points stay over the same
// board points on every shape. The width leaves a margin beside a five-container row.
inline constexpr float GameCanvasReferenceWidth = 760.0f;
inline constexpr float GameCanvasReferenceHeight = 1280.0f;

namespace engine {
class Transform;
}  // namespace engine

// The small steps the UI templates are built from: UI objects placed in their parent and the
// images, texts and canvases put on them.
class UiBuild {
public:
    // A UI object named pName under pParent whose rectangle covers its parent's.
    static engine::GameObject* Stretched(const std::string& pName, engine::Transform* pParent);

    // A UI object named pName under pParent, pSize UI units large, placed pPosition from the
    // anchor point pAnchor of its parent (both anchors at pAnchor; the centre by default).
    static engine::GameObject* Placed(const std::string& pName, engine::Transform* pParent, engine::Vector2 pPosition,
                                      engine::Vector2 pSize, engine::Vector2 pAnchor = {0.5f, 0.5f});

    // Adds an Image drawing pSprite (a plain rectangle when null) tinted pColor as pType; it
    // takes touches only with pTouchable.
    static engine::Image* AddImage(engine::GameObject* pObject, engine::SpriteHandle pSprite, engine::Color pColor,
                                   bool pTouchable = false, engine::ImageType pType = engine::ImageType::Simple);

    // Adds a one-line Text (no wrapping, never a touch target) of pSize in pColor, aligned by pAlignment.
    static engine::Text* AddText(engine::GameObject* pObject, const std::string& pText, int pSize, engine::Color pColor,
                                 engine::TextAnchor pAlignment = engine::TextAnchor::MiddleCenter);

    // Adds a one-line Text like AddText that shows the text of pKey in the player's language.
    static engine::Text* AddLocalizedText(engine::GameObject* pObject, const std::string& pKey, int pSize,
                                          engine::Color pColor,
                                          engine::TextAnchor pAlignment = engine::TextAnchor::MiddleCenter);

    // Makes pObject a canvas sorted at pSortingOrder that scales from the game's reference
    // resolution so that the whole reference area stays in view.
    static void AddScaledCanvas(engine::GameObject* pObject, int pSortingOrder = 0);
};
