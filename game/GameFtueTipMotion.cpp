#include "game/GameFtueTipMotion.h"

#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

void GameFtueTipMotion::OnEnable() {
    // Every new tip starts with the hand at rest, so it visibly moves to the new tube.
    m_Time = 0;
    Update();
}

void GameFtueTipMotion::Update() {
    m_Time += engine::Time::unscaledDeltaTime();
    const float phase = std::fmod(m_Time, Period) / Period;
    // Out of rest and onto the point in the first half, a short hold, then back.
    const float touch = phase < 0.45f ? 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * phase / 0.45f)
                        : phase < 0.6f ? 1.0f
                                       : 0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * (phase - 0.6f) / 0.4f);
    if (engine::Transform* hand = Hand.Get()) {
        // The arm comes from the lower right; the hand leans in along it.
        const float away = Reach * (1 - touch);
        hand->SetLocalPosition({away * 0.5f, -away, 0});
        const float squash = 1 - 0.08f * touch;
        hand->SetLocalScale({squash, squash, 1});
    }
    // The ring swells from the moment of the touch (phase 0.45) over the rest of the cycle.
    const float ring = phase >= 0.45f ? (phase - 0.45f) / 0.55f : 0.0f;
    if (engine::Transform* pulse = Pulse.Get()) {
        const float size = 0.4f + 1.1f * ring;
        pulse->SetLocalScale({size, size, 1});
    }
    if (engine::Image* image = PulseImage.Get()) {
        engine::Color colour = image->color();
        colour.a = phase >= 0.45f ? 0.9f * (1 - ring) : 0.0f;
        image->SetColor(colour);
    }
}
