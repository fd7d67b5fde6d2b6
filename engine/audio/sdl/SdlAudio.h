#pragma once

namespace engine {

// Opens the sound output (an SDL audio device mixed by our own mixer) and makes it the audio
// backend. Returns false, leaving the null backend in place and logging an info line, when no
// audio device opens. Calling it again while that backend is installed changes nothing and
// returns true.
bool InstallSdlAudio();

// The same on a worker thread, so the frames go on while the device opens (or fails to: a
// failed open can take a tenth of a second). The backend is installed on the main thread at
// the start of a following frame; then the clips held for it (Audio::HoldBackgroundClips)
// are made in its format, or not at all when no output opened. A second call while one is
// under way does nothing.
void InstallSdlAudioInBackground();

}  // namespace engine
