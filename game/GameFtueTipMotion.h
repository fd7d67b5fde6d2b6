#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Transform;
}  // namespace engine

// Brings the tutorial's tip to life: the hand taps toward the point again and again, and a ring
// swells and fades from the point at every touch. Runs on unscaled time.
class GameFtueTipMotion : public engine::Component {
public:
    // Seconds of one tap, from the hand's rest to the touch and back.
    static constexpr float Period = 1.0f;
    // How far the hand rests from the point, in UI units, along its arm.
    static constexpr float Reach = 34.0f;

    engine::Weak<engine::Transform> Hand;
    engine::Weak<engine::Transform> Pulse;
    engine::Weak<engine::Image> PulseImage;

    void OnEnable() override;
    void Update() override;

private:
    float m_Time = 0;
};
