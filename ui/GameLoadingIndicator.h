#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

// A ring of dots whose bright head runs round once a second, showing the start scene works.
class GameLoadingIndicator : public engine::Component {
public:
    // The dots in clockwise order.
    std::vector<engine::Weak<engine::Image>> Dots;
    // Turns per second.
    float Speed = 1.0f;
    // Position of the bright head, 0..1 round the ring.
    float Head() const { return m_Head; }

private:
    void Update() override;

    float m_Head = 0;
};
