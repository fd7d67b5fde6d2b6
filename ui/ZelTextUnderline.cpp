/*
 * Sizes a line to its label: Start fits once, then LateUpdate compares text and font size with the
 * remembered pair and refits on a difference; a changed Overhang needs its own Fit call.
 */
#include "ui/ZelTextUnderline.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"

void ZelTextUnderline::Fit() {
    engine::Text* label = Label.Get();
    engine::RectTransform* rect = gameObject()->rectTransform();
    if (!label || !rect) return;
    m_FittedText = label->text();
    m_FittedSize = label->fontSize();
    // Empty text gets no overhang; text 100 wide with Overhang 2 gives 104, cut to 90 in a 90-wide
    // label.
    float width = m_FittedText.empty() ? 0.0f : engine::TextMetrics::PreferredWidth(*label) + 2 * Overhang;
    if (engine::RectTransform* box = label->gameObject()->rectTransform()) width = std::min(width, box->size().x);
    rect->SetSizeDelta({width, rect->sizeDelta().y});
}

void ZelTextUnderline::LateUpdate() {
    // Measuring is cheap but not free; only a changed text or size is measured again.
    engine::Text* label = Label.Get();
    if (label && (label->text() != m_FittedText || label->fontSize() != m_FittedSize)) Fit();
}
