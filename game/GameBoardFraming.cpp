#include "game/GameBoardFraming.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "ui/UiBuild.h"

namespace {
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
}

float GameBoardFraming::UiScale(engine::Vector2 pScreen) {
    if (!(pScreen.x > 0 && pScreen.y > 0)) return 1.0f;
    // The same rule as the canvases: the whole reference area stays in view.
    return std::min(pScreen.x / GameCanvasReferenceWidth, pScreen.y / GameCanvasReferenceHeight);
}

float GameBoardFraming::FieldOfViewFor(engine::Vector2 pScreen) {
    if (!(pScreen.x > 0 && pScreen.y > 0)) return ReferenceFieldOfView;
    // Pixels per unit of view height scale with UiScale: the screen's height in reference
    // units widens the view by the same share.
    const float unitsHigh = pScreen.y / UiScale(pScreen);
    const float half = std::tan(ReferenceFieldOfView / 2.0f / kDegrees) * unitsHigh / GameCanvasReferenceHeight;
    return 2.0f * std::atan(half) * kDegrees;
}

void GameBoardFraming::Reframe() {
    m_Width = engine::Screen::width();
    m_Height = engine::Screen::height();
    if (m_Camera) m_Camera->SetFieldOfView(FieldOfViewFor({float(m_Width), float(m_Height)}));
}

void GameBoardFraming::ReframeIfResized() {
    if (engine::Screen::width() != m_Width || engine::Screen::height() != m_Height) Reframe();
}

void GameBoardFraming::Awake() {
    m_Camera = gameObject()->GetComponent<engine::Camera>();
    Reframe();
}

// Both steps check, so presses in this frame's update and this frame's drawing see the new shape.
void GameBoardFraming::Update() { ReframeIfResized(); }
void GameBoardFraming::LateUpdate() { ReframeIfResized(); }
