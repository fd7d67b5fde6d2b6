#pragma once

namespace engine {

// Opens the sound output (SDL audio and mixer) and makes it the audio backend, loading the mixer
// library (SdlMixerLibrary.h) on first use. Returns false, leaving
// the null backend in place and logging an info line, when the library can't be loaded or no
// audio device opens. Calling it again while the mixer backend is installed changes nothing and
// returns true.
bool InstallSdlAudio();

}  // namespace engine
