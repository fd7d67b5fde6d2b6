#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

// Widens a perspective camera's vertical view on screens relatively taller than the design
// resolution, so that the design's width stays in view; other screens keep the design angle.
class ZelCameraAdjuster : public engine::Component {
public:
    // Design resolution.
    int ScreenWidth = 768;
    int ScreenHeight = 1366;
    // Vertical view angle in degrees at the design resolution.
    float RecordFieldOfView = 41;
    // Screen size last handled.
    int CurWidth = 3;
    int CurHeight = 4;

    // The view angle for a pWidth × pHeight screen.
    float FieldOfViewFor(int pWidth, int pHeight) const;
    // Sets the camera's angle for the current screen, unless that size was already handled.
    void Adjust();

    void Start() override;

private:
    engine::Camera* SelfCamera();

    engine::Weak<engine::Camera> m_Camera;
};
