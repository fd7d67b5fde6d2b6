/*
 * Limits pointer hits to the mask's own rectangle.
 */
#include "engine/ui/Mask.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/UIUtility.h"

namespace engine {

RectTransform* Mask::rectTransform() const { return gameObject() ? gameObject()->rectTransform() : nullptr; }

bool Mask::IsRaycastLocationValid(Vector2 pScreenPoint) const {
    RectTransform* rt = rectTransform();
    // Without a rectangle no point is valid, so a misplaced mask blocks every hit; Awake logs a
    // warning for that case.
    return rt && UIUtility::RectangleContainsScreenPoint(rt, pScreenPoint);
}

void Mask::Awake() {
    if (!rectTransform()) Log::Warning("mask on " + name() + " is not on a UI object; it clips everything");
}

}  // namespace engine
