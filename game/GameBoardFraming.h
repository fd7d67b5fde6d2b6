#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {
class Camera;
}

// Keeps the board camera framed for the screen's shape, so that the board shows at the same
// scale as the canvases (screen pixels per UI unit) on every screen: a point of the board that
// lies under a UI position on the reference screen lies under it on every other one. Tall
// phones fit the reference width, tablets and landscape windows the reference height. Follows
// window resizes at once.
class GameBoardFraming : public engine::Component {
public:
    // Vertical field of view of the reference screen (degrees).
    static constexpr float ReferenceFieldOfView = 20.0f;

    // Screen pixels per UI unit of the game's canvases on a pScreen-pixel screen.
    static float UiScale(engine::Vector2 pScreen);
    // Vertical field of view (degrees) that shows the board at UiScale on a pScreen-pixel screen.
    static float FieldOfViewFor(engine::Vector2 pScreen);

    // Frames the camera for the current screen now.
    void Reframe();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void ReframeIfResized();
    engine::Camera* m_Camera = nullptr;
    int m_Width = -1;
    int m_Height = -1;
};
