#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine
class ZelIphoneXAdaptor;

// Keeps the board camera and the level title framed for the screen's shape and safe area.
// On the reference framing the board shows at the same scale as the canvases (screen pixels
// per UI unit), so a point of the board lies under the same UI position on every screen; tall
// phones fit the reference width, tablets the reference height. Where that leaves no room (a
// notch pushing the title down) the board is moved down or drawn smaller; landscape windows
// show it larger, centred, with the title beside it. Every UI point meant to lie on the board
// goes through BoardUiPoint. Follows window resizes and safe-area changes at once.
class GameBoardFraming : public engine::Component {
public:
    // Vertical field of view of the reference screen (degrees).
    static constexpr float ReferenceFieldOfView = 20.0f;

    // How the board and the title sit on one screen (UI units of the game's canvases).
    struct Layout {
        float zoom = 1;              // board size over its size on the reference framing
        float shift = 0;             // board moved up (UI units, after the zoom)
        engine::Vector2 title{0, 0};  // level number's centre from the screen's middle
        float titleScale = 1;         // the title's size over its reference size
    };

    // Screen pixels per UI unit of the game's canvases on a pScreen-pixel screen.
    static float UiScale(engine::Vector2 pScreen);
    // Vertical field of view (degrees) that shows the board at UiScale on a pScreen-pixel screen.
    static float FieldOfViewFor(engine::Vector2 pScreen);
    // The layout for a pScreen-pixel screen whose safe area is pSafe (pixels, origin at the
    // bottom-left, y up, as the HUD's safe-area panel takes it).
    static Layout LayoutFor(engine::Vector2 pScreen, engine::Rect pSafe);
    // Where a board point lies now (UI units from the screen's middle) that lies under
    // pReference on the reference framing.
    static engine::Vector2 BoardUiPoint(engine::Vector2 pReference);

    // The level caption and number it places; the safe area it keeps the title inside.
    engine::Weak<engine::RectTransform> Caption;
    engine::Weak<engine::RectTransform> Title;
    engine::Weak<ZelIphoneXAdaptor> SafeArea;

    // Frames the camera and places the title for the current screen now.
    void Reframe();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    engine::Rect CurrentSafeArea() const;
    void ReframeIfChanged();
    engine::Camera* m_Camera = nullptr;
    int m_Width = -1;
    int m_Height = -1;
    engine::Rect m_Safe{-1, -1, -1, -1};
};
