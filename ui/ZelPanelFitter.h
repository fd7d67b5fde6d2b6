#pragma once
#include "engine/core/Component.h"

// Scales its panel down (never up) so that the whole panel fits inside its parent's rectangle
// with Margin UI units left on every side. A popup panel laid out for the reference screen
// thus stays inside the safe area of narrower or notched screens.
class ZelPanelFitter : public engine::Component {
public:
    // UI units kept free between the panel and each edge of its parent.
    float Margin = 12;

    // The scale that fits the panel now.
    float FittingScale() const;
    // Applies FittingScale.
    void Fit();

    void Start() override;
    void LateUpdate() override;
};
