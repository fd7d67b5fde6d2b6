/*
 * Keeps a panel's anchors on the safe area. Start and each LateUpdate call Refresh, which compares
 * the current area and screen size with the last ones and calls ApplySafeArea only on a change.
 * SafeAreaFor works from its arguments alone, so it can be run for any platform and screen size.
 */
#include "ui/ZelIphoneXAdaptor.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"

engine::RectTransform* ZelIphoneXAdaptor::Panel() {
    if (!selfPanel.Get()) selfPanel = gameObject()->rectTransform();
    return selfPanel.Get();
}

bool ZelIphoneXAdaptor::MatchFitMode(FitMode pFitMode) const { return (_fitMode & pFitMode) == pFitMode; }

engine::Rect ZelIphoneXAdaptor::SafeAreaFor(engine::RuntimePlatform pPlatform, int pWidth, int pHeight,
                                            engine::Rect pEngineArea, const std::array<engine::Rect, 2>& pSimulated) {
    const float w = float(pWidth), h = float(pHeight);
    // The engine measures y from the top, so it is flipped: with h 2436, an area at y 132 and 2202
    // high ends at 2334 and comes out at y 102.
    if (pPlatform != engine::RuntimePlatform::Android && pPlatform != engine::RuntimePlatform::Editor)
        return {pEngineArea.x, h - pEngineArea.yMax(), pEngineArea.width, pEngineArea.height};
    engine::Rect area{0, 0, 1, 1};
    if (w > h) {
        if (w / h > SAFE_AREA_ASPECT) area = pSimulated[1];
    } else if (w > 0 && h / w > SAFE_AREA_ASPECT) {
        // 1125 x 2436 has ratio 2.165, so it gets y 117 and height 2202; 1080 x 1920 has 1.778,
        // under the limit, and keeps the full screen.
        area = pSimulated[0];
    }
    return {area.x * w, area.y * h, area.width * w, area.height * h};
}

engine::Rect ZelIphoneXAdaptor::GetSafeArea() const {
    return SafeAreaFor(engine::Application::platform(), engine::Screen::width(), engine::Screen::height(),
                       engine::Screen::safeArea(), NSA_iPhoneX);
}

void ZelIphoneXAdaptor::Start() { Refresh(); }

// A resized window, a turned phone or a changed device profile moves the safe area while
// the panel lives; the fit follows it.
void ZelIphoneXAdaptor::LateUpdate() { Refresh(); }

void ZelIphoneXAdaptor::Refresh() {
    engine::RectTransform* panel = Panel();
    if (!panel) return;
    // Must happen before the first fit, or the fitted anchors would be taken for the panel's own.
    if (!_alreadyRefreshed) {
        _originalAnchorMin = panel->anchorMin();
        _originalAnchorMax = panel->anchorMax();
        _alreadyRefreshed = true;
    }
    const engine::Rect area = GetSafeArea();
    const int width = engine::Screen::width(), height = engine::Screen::height();
    if (area == LastSafeArea && width == m_LastWidth && height == m_LastHeight) return;
    m_LastWidth = width;
    m_LastHeight = height;
    ApplySafeArea(area);
}

void ZelIphoneXAdaptor::ApplySafeArea(engine::Rect pArea) {
    LastSafeArea = pArea;
    engine::RectTransform* panel = Panel();
    const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
    if (!panel || w <= 0 || h <= 0) return;
    // Starting from the original anchors each time keeps unfitted edges unchanged and stops fits
    // from adding up.
    engine::Vector2 min = _originalAnchorMin, max = _originalAnchorMax;
    if (MatchFitMode(FitMode::Left)) min.x = pArea.x / w;
    if (MatchFitMode(FitMode::Right)) max.x = pArea.xMax() / w;
    if (MatchFitMode(FitMode::Top)) max.y = pArea.yMax() / h;
    if (MatchFitMode(FitMode::Bottom)) min.y = pArea.y / h;
    panel->SetAnchors(min, max);
}
