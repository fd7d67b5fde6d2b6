#pragma once
#include <SDL_mixer.h>

#include <string>

namespace engine {

// SDL_mixer is not linked: it pulls in fluidsynth, glib, jack, pulse, sndfile and more, whose
// loading would cost every process start about 10 ms before main() runs, sound or not. It is
// loaded at run time instead (SDL_LoadObject), when sound first opens. (Loading it on a worker
// during start-up gains nothing: the dynamic loader lets one thread load at a time, and SDL's
// video start and the GL driver load libraries of their own.)
inline constexpr const char* kSdlMixerLibraryName = "libSDL2_mixer-2.0.so.0";

// Every mixer function the sound output calls, as one list: each is declared as a pointer typed
// from SDL_mixer.h and looked up under the name "Mix_" + its entry. Mix_PlayChannel is a macro
// in some versions, so plays go through Mix_PlayChannelTimed; Mix_GetError is SDL_GetError.
#define BALLSORT_SDL_MIXER_FUNCTIONS(X) \
    X(OpenAudioDevice)                  \
    X(QuerySpec)                        \
    X(CloseAudio)                       \
    X(AllocateChannels)                 \
    X(ChannelFinished)                  \
    X(QuickLoad_RAW)                    \
    X(FreeChunk)                        \
    X(PlayChannelTimed)                 \
    X(HaltChannel)                      \
    X(ExpireChannel)                    \
    X(Pause)                            \
    X(Resume)                           \
    X(Volume)                           \
    X(RegisterEffect)                   \
    X(UnregisterAllEffects)

struct SdlMixerFunctions {
#define BALLSORT_DECLARE_MIX_FUNCTION(name) decltype(&Mix_##name) name = nullptr;
    BALLSORT_SDL_MIXER_FUNCTIONS(BALLSORT_DECLARE_MIX_FUNCTION)
#undef BALLSORT_DECLARE_MIX_FUNCTION
};

// The library's functions, loaded on the first call. Null, with
// the reason (naming the library or the function it lacks) in pError, when it can't be loaded.
// The answer is kept: later calls give the same one. The library stays loaded until the process
// ends, so nothing the mixer handed out (its thread, its callbacks) outlives its code.
const SdlMixerFunctions* LoadSdlMixerLibrary(std::string* pError = nullptr);

namespace detail {
// Tests only: forgets the answer so far and has the next load open pName (the real library when
// empty). Never while a mixer backend is open.
void ResetSdlMixerLibrary(const std::string& pName = {});
}  // namespace detail

}  // namespace engine
