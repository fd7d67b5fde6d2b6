#pragma once
#include "engine/core/Component.h"

namespace engine {

// Where sounds are heard from. The volume and pause are global and apply to every source.
class AudioListener : public Component {
public:
    // Master volume 0..1.
    static float volume();
    static void SetVolume(float pVolume);
    // Freezes every source where it is without stopping it.
    static bool pause();
    static void SetPause(bool pPaused);
    // The first enabled listener on an active object in hierarchy order, or null.
    static AudioListener* current();
};

}  // namespace engine
