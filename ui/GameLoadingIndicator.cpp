/*
 * Each frame moves a head position round the ring and sets every live dot's opacity by how far the
 * head has passed it.
 */
#include "ui/GameLoadingIndicator.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Image.h"

void GameLoadingIndicator::Update() {
    m_Head = std::fmod(m_Head + Speed * engine::Time::deltaTime(), 1.0f);
    const size_t count = Dots.size();
    for (size_t i = 0; i < count; ++i) {
        engine::Image* dot = Dots[i].Get();
        if (!dot) continue;
        // Brightest at the head, fading along the tail behind it.
        float behind = m_Head - float(i) / float(count);
        // Wraps round the ring. With 8 dots and the head at 0.1, dot 7 at 0.875 gives -0.775, so
        // 0.225, and an alpha of 0.82.
        if (behind < 0) behind += 1.0f;
        engine::Color color = dot->color();
        color.a = 0.2f + 0.8f * (1.0f - behind);
        dot->SetColor(color);
    }
}
