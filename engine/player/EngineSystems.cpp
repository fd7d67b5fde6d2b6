/*
 * Installs the tween hooks first, then makes sure audio is installed.
 */
#include "engine/player/EngineSystems.h"

#include "engine/audio/Audio.h"
#include "engine/core/Tweens.h"

namespace engine {

void InstallEngineSystems() {
    Tweens::Install();
    Audio::EnsureInstalled();
}

}  // namespace engine
