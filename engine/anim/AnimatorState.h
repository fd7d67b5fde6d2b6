#pragma once
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"

namespace engine {

// A named state of an animator: the clip it plays, how fast, and the state it hands over
// to when its clip ends (non-looping clips only).
struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    // State played when the clip reaches its end; "" stays on the last pose.
    std::string nextState;
    // Normalised time the state starts at when played without an explicit time.
    float cycleOffset = 0;
};

// What a layer of an animator is playing right now.
struct AnimatorStateInfo {
    std::string name;  // "" when the layer plays nothing
    // Elapsed time over the clip length: the integer part counts finished passes; keeps
    // growing past 1 on a non-looping clip that holds its last pose.
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    bool loop = false;

    bool IsName(const std::string& pName) const { return !name.empty() && name == pName; }
};

}  // namespace engine
