#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"
#include "engine/platform/Application.h"

namespace engine {
class RectTransform;
}

// Panel edges that follow the safe area.
enum class FitMode : int { Left = 1, Right = 2, Top = 4, Bottom = 8, All = 15 };
constexpr FitMode operator|(FitMode pA, FitMode pB) { return FitMode(int(pA) | int(pB)); }
constexpr FitMode operator&(FitMode pA, FitMode pB) { return FitMode(int(pA) & int(pB)); }

// Fits a panel into the screen's safe area by moving its anchors, so that nothing on it sits
// under a notch or a rounded corner. The fitted edges are chosen by _fitMode; the others keep
// the panel's own anchors. On a phone run the device's safe area is used as it is; on Android
// and in the editor, where it is not trusted, tall screens get the simulated NSA_iPhoneX areas.
//
// The panel's parent covers the screen (a canvas root or a full-screen popup root). Rectangles
// here are in the usual UI orientation: pixels, origin at the bottom-left, y up.
class ZelIphoneXAdaptor : public engine::Component {
public:
    // Long side over short side above which a screen counts as tall.
    static constexpr float SAFE_AREA_ASPECT = 1.7977529f;

    // The panel fitted; its own rectangle when not set.
    engine::Weak<engine::RectTransform> selfPanel;
    // Safe area last applied, in pixels.
    engine::Rect LastSafeArea{0, 0, 0, 0};
    // Simulated safe areas of tall screens as fractions of the screen: portrait, landscape.
    std::array<engine::Rect, 2> NSA_iPhoneX{
        engine::Rect{0.0f, 117.0f / 2436.0f, 1.0f, 2202.0f / 2436.0f},
        engine::Rect{117.0f / 2436.0f, 69.0f / 1125.0f, 2202.0f / 2436.0f, 1056.0f / 1125.0f}};
    FitMode _fitMode = FitMode::All;
    // Whether the panel's own anchors were taken.
    bool _alreadyRefreshed = false;
    engine::Vector2 _originalAnchorMin{0, 0};
    engine::Vector2 _originalAnchorMax{1, 1};
    // Kept for templates; nothing reads it.
    engine::Rect lastRect{0, 0, 0, 0};

    // The panel fitted.
    engine::RectTransform* Panel();
    // True when every flag of pFitMode is in _fitMode.
    bool MatchFitMode(FitMode pFitMode) const;
    // The safe area to fit into now, in pixels.
    engine::Rect GetSafeArea() const;
    // The safe area for a pWidth × pHeight screen on pPlatform whose engine reports
    // pEngineArea (pixels, origin top-left), with the simulated areas pSimulated.
    static engine::Rect SafeAreaFor(engine::RuntimePlatform pPlatform, int pWidth, int pHeight,
                                    engine::Rect pEngineArea, const std::array<engine::Rect, 2>& pSimulated);
    // Takes the panel's own anchors once, then fits it when the safe area or the screen
    // changed since the last fit.
    void Refresh();

    void Start() override;
    void LateUpdate() override;

private:
    void ApplySafeArea(engine::Rect pArea);

    int m_LastWidth = 0;
    int m_LastHeight = 0;
};
