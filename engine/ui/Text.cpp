/*
 * Turns text anchors into fractions and keeps font sizes at 1 or more.
 */
#include "engine/ui/Text.h"

#include "engine/core/Log.h"

namespace engine {

Vector2 AnchorFractions(TextAnchor pAnchor) {
    // Relies on the enum's row-by-row order: MiddleRight is 5, giving 1 and 0.5.
    int i = int(pAnchor);
    return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};
}

void Text::SetFontSize(int pSize) {
    if (pSize < 1) {
        Log::Warning("text " + name() + ": font size " + std::to_string(pSize) + " is too small, using 1");
        pSize = 1;
    }
    m_FontSize = pSize;
}

}  // namespace engine
