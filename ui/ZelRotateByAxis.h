#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

// Spins its object about rotateAxis in its own space at a constant rate of real time, so it
// keeps turning while the game is paused by a time scale of 0 (loading wheels, glows).
class ZelRotateByAxis : public engine::Component {
public:
    engine::Vector3 rotateAxis{0, 1, 0};
    // Degrees per second per unit of axis length.
    float rotateSpeed = 120;

    void LateUpdate() override;
};
