#include "engine/Mask.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/UIUtility.h"

namespace engine {

RectTransform* Mask::rectTransform() const { return gameObject() ? gameObject()->rectTransform() : nullptr; }

bool Mask::IsRaycastLocationValid(Vector2 pScreenPoint) const {
    RectTransform* rt = rectTransform();
    return rt && UIUtility::RectangleContainsScreenPoint(rt, pScreenPoint);
}

void Mask::Awake() {
    if (!rectTransform()) Log::Warning("mask on " + name() + " is not on a UI object; it clips everything");
}

}  // namespace engine
