/*
 * Recomputes a panel's uniform scale from its own and its parent's rectangle, on its first frame
 * and again in every late update, and writes it only when it differs from the current one.
 */
#include "ui/ZelPanelFitter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"

float ZelPanelFitter::FittingScale() const {
    const engine::RectTransform* panel = gameObject()->rectTransform();
    const engine::Transform* parent = transform()->parent();
    const engine::RectTransform* area = parent ? parent->gameObject()->rectTransform() : nullptr;
    if (!panel || !area) return 1;
    const engine::Rect own = panel->rect(), room = area->rect();
    if (own.width <= 0 || own.height <= 0) return 1;
    const float width = std::max(0.0f, room.width - 2 * Margin), height = std::max(0.0f, room.height - 2 * Margin);
    // The tighter axis decides: a 560 x 380 panel in a 500 x 800 parent with Margin 12 gets min(1,
    // 476/560, 776/380) = 0.85.
    return std::min({1.0f, width / own.width, height / own.height});
}

void ZelPanelFitter::Fit() {
    const float scale = FittingScale();
    if (transform()->localScale() != engine::Vector3(scale, scale, 1)) transform()->SetLocalScale({scale, scale, 1});
}

void ZelPanelFitter::Start() { Fit(); }

// The parent follows the safe area, which may change while the popup is open.
void ZelPanelFitter::LateUpdate() { Fit(); }
