#include "engine/audio/sdl/SdlAudio.h"

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/sdl/SdlMixerAudioBackend.h"
#include "engine/audio/sdl/SdlMixerLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {

namespace {

// Installs what an open attempt gave (main thread) and ends the wait of the held clips.
bool Install(std::unique_ptr<SdlMixerAudioBackend> pBackend, const std::string& pError) {
    if (!pBackend) {
        Log::Info("audio: no sound output (" + pError + "); sounds stay silent");
        Audio::ReleaseHeldClips(false);
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("audio: sound output at " + std::to_string(pBackend->frequency()) + " Hz, " +
              std::to_string(pBackend->outputChannels()) + " channels (" + (driver ? driver : "?") + ")");
    Audio::SetBackend(std::move(pBackend));
    Audio::ReleaseHeldClips(true);
    return true;
}

// The worker opening the output, joined before the next one starts or when the process ends,
// and whether it is still at work.
std::jthread& Opener() {
    static std::jthread opener;
    return opener;
}
std::atomic<bool> g_Opening{false};

}  // namespace

bool InstallSdlAudio() {
    if (dynamic_cast<SdlMixerAudioBackend*>(&Audio::backend())) {
        Audio::ReleaseHeldClips(true);
        return true;
    }
    std::string error;
    auto backend = SdlMixerAudioBackend::Open({}, 44100, &error);
    return Install(std::move(backend), error);
}

void InstallSdlAudioInBackground() {
    if (dynamic_cast<SdlMixerAudioBackend*>(&Audio::backend())) {
        Audio::ReleaseHeldClips(true);
        return;
    }
    if (g_Opening.load()) return;
    std::jthread& opener = Opener();
    if (opener.joinable()) opener.join();
    g_Opening = true;
    try {
        opener = std::jthread([] {
            struct Result {
                std::unique_ptr<SdlMixerAudioBackend> backend;
                std::string error;
            };
            auto result = std::make_shared<Result>();
            result->backend = SdlMixerAudioBackend::Open({}, 44100, &result->error);
            MainThreadQueue::Post([result] {
                g_Opening = false;
                Install(std::move(result->backend), result->error);
            });
        });
    } catch (const std::system_error&) {
        g_Opening = false;
        InstallSdlAudio();
    }
}

}  // namespace engine
