#include "engine/EngineSystems.h"

#include "engine/Audio.h"
#include "engine/Tweens.h"

namespace engine {

void InstallEngineSystems() {
    Tweens::Install();
    Audio::EnsureInstalled();
}

}  // namespace engine
