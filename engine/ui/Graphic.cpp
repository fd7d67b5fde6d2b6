#include "engine/Graphic.h"

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject() ? gameObject()->rectTransform() : nullptr; }

Canvas* Graphic::canvas() const { return gameObject() ? Canvas::Find(gameObject()) : nullptr; }

float Graphic::EffectiveAlpha() const {
    return gameObject() ? m_Color.a * CanvasGroup::EffectiveAlpha(gameObject()) : m_Color.a;
}

void Graphic::Awake() {
    if (!rectTransform())
        Log::Warning("UI graphic on " + name() + " is not on a UI object; it is never drawn or hit");
}

}  // namespace engine
