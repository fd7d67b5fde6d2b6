/*
 * Fits the camera's vertical angle to the screen once, from Start; Adjust remembers the size it
 * handled and skips a repeat.
 */
#include "ui/ZelCameraAdjuster.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

engine::Camera* ZelCameraAdjuster::SelfCamera() {
    if (!m_Camera.Get()) m_Camera = gameObject()->GetComponent<engine::Camera>();
    return m_Camera.Get();
}

float ZelCameraAdjuster::FieldOfViewFor(int pWidth, int pHeight) const {
    if (pWidth <= 0 || pHeight <= 0 || ScreenWidth <= 0 || ScreenHeight <= 0) return RecordFieldOfView;
    float h = float(ScreenHeight);
    // On a 1080 × 2400 screen the ratio 2.22 exceeds the design's 1.78, so h becomes about 1707
    // and 41 degrees grow to about 51.2.
    if (float(pHeight) / float(pWidth) > float(ScreenHeight) / float(ScreenWidth))
        h = float(pHeight) / float(pWidth) * float(ScreenWidth);
    return RecordFieldOfView * h / float(ScreenHeight);
}

void ZelCameraAdjuster::Adjust() {
    const int width = engine::Screen::width(), height = engine::Screen::height();
    if (width == CurWidth && height == CurHeight) return;
    CurWidth = width;
    CurHeight = height;
    if (engine::Camera* camera = SelfCamera()) camera->SetFieldOfView(FieldOfViewFor(width, height));
}

void ZelCameraAdjuster::Start() { Adjust(); }
