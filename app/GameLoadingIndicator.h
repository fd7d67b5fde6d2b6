#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

// A ring of dots with a fading tail that turns once a second, showing the start scene works.
class GameLoadingIndicator : public engine::Component {
public:
    // The dots in clockwise order.
    std::vector<engine::Weak<engine::Image>> Dots;
    // Turns per second.
    float Speed = 1.0f;
    // How far the ring has turned, 0..1.
    float Head() const { return m_Head; }

private:
    void Start() override;
    void Update() override;

    float m_Head = 0;
};
