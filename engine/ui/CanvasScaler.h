#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {

// How a canvas scaler turns the screen size into a scale factor.
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
// With ScaleWithScreenSize: how a screen whose aspect differs from the reference is fitted.
enum class ScreenMatchMode {
    MatchWidthOrHeight,  // blend (in log space) between fitting the width and fitting the height
    Expand,              // the whole reference area stays visible; the canvas grows on one axis
    Shrink,              // the canvas is never larger than the reference; it is cropped on one axis
};

// Gives the root canvas on the same object its scale factor, so that layouts made for a
// reference resolution fit other screens.
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode() const { return m_ScaleMode; }
    void SetUiScaleMode(ScaleMode pMode);
    // Scale factor of ConstantPixelSize.
    float scaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float pScale);
    // Screen size the layout was made for (UI units).
    Vector2 referenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vector2 pSize);
    ScreenMatchMode screenMatchMode() const { return m_MatchMode; }
    void SetScreenMatchMode(ScreenMatchMode pMode);
    // 0 fits the width, 1 fits the height; clamped to 0..1.
    float matchWidthOrHeight() const { return m_Match; }
    void SetMatchWidthOrHeight(float pMatch);
    // Sprite pixels per UI unit at scale 1.
    float referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float pValue);

    // Screen pixels per UI unit for a screen of pScreen pixels.
    float ComputeScaleFactor(Vector2 pScreen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();

    ScaleMode m_ScaleMode = ScaleMode::ConstantPixelSize;
    float m_ScaleFactor = 1;
    Vector2 m_ReferenceResolution{800, 600};
    ScreenMatchMode m_MatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_Match = 0;
    float m_ReferencePixelsPerUnit = 100;
};

}  // namespace engine
