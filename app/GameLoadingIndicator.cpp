#include "app/GameLoadingIndicator.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

void GameLoadingIndicator::Start() {
    const size_t count = Dots.size();
    // A fading tail behind the brightest dot; the ring turns, so the tail runs round.
    for (size_t i = 0; i < count; ++i)
        if (engine::Image* dot = Dots[i].Get()) {
            engine::Color color = dot->color();
            color.a = 0.15f + 0.85f * float(i + 1) / float(count);
            dot->SetColor(color);
        }
}

void GameLoadingIndicator::Update() {
    m_Head = std::fmod(m_Head + Speed * engine::Time::deltaTime(), 1.0f);
    transform()->SetLocalEulerAngles({0.0f, 0.0f, -360.0f * m_Head});
}
