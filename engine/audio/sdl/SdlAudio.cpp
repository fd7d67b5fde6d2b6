#include "engine/audio/sdl/SdlAudio.h"

#include <SDL.h>

#include "engine/audio/Audio.h"
#include "engine/audio/sdl/SdlMixerAudioBackend.h"
#include "engine/audio/sdl/SdlMixerLibrary.h"
#include "engine/core/Log.h"

namespace engine {

bool InstallSdlAudio() {
    if (dynamic_cast<SdlMixerAudioBackend*>(&Audio::backend())) return true;
    std::string error;
    auto backend = SdlMixerAudioBackend::Open({}, 44100, &error);
    if (!backend) {
        Log::Info("audio: no sound output (" + error + "); sounds stay silent");
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("audio: sound output at " + std::to_string(backend->frequency()) + " Hz, " +
              std::to_string(backend->outputChannels()) + " channels (" + (driver ? driver : "?") + ")");
    Audio::SetBackend(std::move(backend));
    return true;
}

}  // namespace engine
