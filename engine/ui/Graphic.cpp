/*
 * Looks up a graphic's rectangle, canvas and opacity through its game object on each call and
 * keeps no copy here, so a graphic without an object gets null or its plain colour alpha.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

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
