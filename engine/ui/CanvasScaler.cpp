/*
 * Computes how many screen pixels make one UI unit and has the canvas on the same object resize
 * when a setting that affects this changes. The setters refuse values that would break the
 * division or the logarithms, then call Refresh, which goes through Canvas::UpdateRootRect; that
 * in turn asks ComputeScaleFactor for the result.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace engine {

void CanvasScaler::SetUiScaleMode(ScaleMode pMode) {
    m_ScaleMode = pMode;
    Refresh();
}

void CanvasScaler::SetScaleFactor(float pScale) {
    if (!(pScale > 0) || !std::isfinite(pScale)) {
        Log::Warning("canvas scaler " + name() + ": scale factor must be positive");
        return;
    }
    m_ScaleFactor = pScale;
    Refresh();
}

void CanvasScaler::SetReferenceResolution(Vector2 pSize) {
    if (!(pSize.x > 0 && pSize.y > 0) || !std::isfinite(pSize.x) || !std::isfinite(pSize.y)) {
        Log::Warning("canvas scaler " + name() + ": reference resolution must be positive");
        return;
    }
    m_ReferenceResolution = pSize;
    Refresh();
}

void CanvasScaler::SetScreenMatchMode(ScreenMatchMode pMode) {
    m_MatchMode = pMode;
    Refresh();
}

void CanvasScaler::SetMatchWidthOrHeight(float pMatch) {
    if (!std::isfinite(pMatch)) {
        Log::Warning("canvas scaler " + name() + ": match value is not a number");
        return;
    }
    m_Match = std::clamp(pMatch, 0.0f, 1.0f);
    Refresh();
}

void CanvasScaler::SetReferencePixelsPerUnit(float pValue) {
    if (!(pValue > 0) || !std::isfinite(pValue)) {
        Log::Warning("canvas scaler " + name() + ": reference pixels per unit must be positive");
        return;
    }
    // No refresh here: the size of the canvas does not depend on this value.
    m_ReferencePixelsPerUnit = pValue;
}

float CanvasScaler::ComputeScaleFactor(Vector2 pScreen) const {
    if (m_ScaleMode == ScaleMode::ConstantPixelSize) return m_ScaleFactor;
    // A screen without area would give a zero ratio, and so a zero scale that the canvas divides
    // by.
    if (!(pScreen.x > 0 && pScreen.y > 0)) return 1;
    // For a 1600x900 screen and an 800x600 reference, sx is 2 and sy is 1.5. Expand gives 1.5,
    // Shrink gives 2, and a match of 0.5 gives about 1.73, the square root of 3.
    float sx = pScreen.x / m_ReferenceResolution.x;
    float sy = pScreen.y / m_ReferenceResolution.y;
    switch (m_MatchMode) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blending the logarithms keeps the result symmetric: a screen twice as wide and half as
    // tall as the reference gets scale 1 at match 0.5.
    float blended = std::log2(sx) * (1 - m_Match) + std::log2(sy) * m_Match;
    return std::exp2(blended);
}

void CanvasScaler::Refresh() {
    // Setters may run before the scaler is on an object; the values are kept and used later.
    if (!gameObject()) return;
    if (Canvas* c = gameObject()->GetComponent<Canvas>()) c->UpdateRootRect();
}

// The canvas uses only an enabled scaler, so switching it changes where the scale comes from.
void CanvasScaler::OnEnable() { Refresh(); }
void CanvasScaler::OnDisable() { Refresh(); }

}  // namespace engine
