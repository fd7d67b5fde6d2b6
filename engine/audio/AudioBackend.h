#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine {

// Handle of one playback slot of a backend (one per audio source); 0 is no voice.
using AudioVoice = std::uint32_t;

// What actually plays sounds. Sources talk to it through voices; the listener sets the
// master volume and pause. One backend serves the whole process (see Audio).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // A new, silent voice; 0 when the backend can't make one.
    virtual AudioVoice CreateVoice() = 0;
    virtual void DestroyVoice(AudioVoice pVoice) = 0;

    // Plays the clip from its start after pDelaySeconds, replacing what the voice played.
    virtual void Play(AudioVoice pVoice, std::shared_ptr<const AudioClip> pClip, bool pLoop, double pDelaySeconds) = 0;
    // Ends playback; the position goes back to 0.
    virtual void Stop(AudioVoice pVoice) = 0;
    // Freezes a playing voice where it is.
    virtual void Pause(AudioVoice pVoice) = 0;
    // Carries on a paused voice from where it was.
    virtual void Resume(AudioVoice pVoice) = 0;
    // Changes looping of what plays now; a voice past its clip's end while looping stops at
    // the end of the current pass.
    virtual void SetLoop(AudioVoice pVoice, bool pLoop) = 0;
    // Volume 0..1 with mute already applied (0 when muted).
    virtual void SetVolume(AudioVoice pVoice, float pVolume) = 0;

    // Started (or waiting out its delay), not paused and not past the end of a
    // non-looping clip.
    virtual bool IsPlaying(AudioVoice pVoice) const = 0;
    virtual bool IsPaused(AudioVoice pVoice) const = 0;
    // Seconds into the clip.
    virtual double Position(AudioVoice pVoice) const = 0;

    // Scales every voice (listener volume, 0..1).
    virtual void SetMasterVolume(float pVolume) = 0;
    // Freezes or releases every voice at once (listener pause) without changing whether they
    // count as playing.
    virtual void SetMasterPaused(bool pPaused) = 0;

    // Once per frame in the animate phase, for backends that need regular work.
    virtual void Update() {}

    // A voice given a pending clip (AudioClip::pending) counts as playing but holds at its
    // start, after its delay, until the samples arrive; Audio calls this as soon as they do
    // (main thread), and the waiting voices of that clip start from the clip's start then.
    // Voices stopped or paused meanwhile stay so.
    virtual void SamplesArrived(const AudioClip& pClip) = 0;
    // True when clips of this format play straight from signed 16-bit samples, so a clip made
    // for this backend may hold those instead of floats and save the conversion and the copy.
    virtual bool PlaysPcm16(int pChannels, int pFrequency) const { return false; }
    // True when streamed clips of this format (AudioClip::stream) are played from their stream.
    virtual bool PlaysStreams(int pChannels, int pFrequency) const { return false; }
};

}  // namespace engine
