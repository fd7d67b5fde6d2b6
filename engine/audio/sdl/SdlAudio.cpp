#include "engine/audio/sdl/SdlAudio.h"

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {

namespace {

// Installs what an open attempt gave (main thread) and ends the wait of the held clips.
bool Install(std::unique_ptr<SdlAudioBackend> pBackend, const std::string& pError) {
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

// The worker opening the output: an SDL thread, so SDL frees what it keeps per thread (its
// error text) when the thread ends. Waited for before the next one starts and when the
// process ends.
struct Opener {
    SDL_Thread* thread = nullptr;
    std::atomic<bool> busy{false};
    ~Opener() { Wait(); }
    void Wait() {
        if (thread) SDL_WaitThread(thread, nullptr);
        thread = nullptr;
    }
};

Opener& TheOpener() {
    static Opener opener;
    return opener;
}

int OpenOnWorker(void*) {
    struct Result {
        std::unique_ptr<SdlAudioBackend> backend;
        std::string error;
    };
    auto result = std::make_shared<Result>();
    result->backend = SdlAudioBackend::Open({}, 44100, &result->error);
    MainThreadQueue::Post([result] {
        TheOpener().busy = false;
        Install(std::move(result->backend), result->error);
    });
    return 0;
}

}  // namespace

bool InstallSdlAudio() {
    if (dynamic_cast<SdlAudioBackend*>(&Audio::backend())) {
        Audio::ReleaseHeldClips(true);
        return true;
    }
    std::string error;
    auto backend = SdlAudioBackend::Open({}, 44100, &error);
    return Install(std::move(backend), error);
}

void InstallSdlAudioInBackground() {
    if (dynamic_cast<SdlAudioBackend*>(&Audio::backend())) {
        Audio::ReleaseHeldClips(true);
        return;
    }
    Opener& opener = TheOpener();
    if (opener.busy.load()) return;
    opener.Wait();
    opener.busy = true;
    opener.thread = SDL_CreateThread(OpenOnWorker, "sound open", nullptr);
    if (!opener.thread) {
        opener.busy = false;
        InstallSdlAudio();
    }
}

}  // namespace engine
