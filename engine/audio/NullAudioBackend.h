#pragma once
#include <functional>
#include <map>
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

// A backend that plays nothing but keeps exact playback state: a voice plays from its start
// (after its delay, and once a pending clip's samples are in) for its clip's length, again
// and again when looping, and stands still while paused. Time comes from a clock, unscaled
// game time unless given, so runs are deterministic (with pending clips, once
// Audio::WaitForPendingClips has handed them over).
class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(std::function<double()> pClock = {});

    AudioVoice CreateVoice() override;
    void DestroyVoice(AudioVoice pVoice) override;
    void Play(AudioVoice pVoice, std::shared_ptr<const AudioClip> pClip, bool pLoop, double pDelaySeconds) override;
    void Stop(AudioVoice pVoice) override;
    void Pause(AudioVoice pVoice) override;
    void Resume(AudioVoice pVoice) override;
    void SetLoop(AudioVoice pVoice, bool pLoop) override;
    void SetVolume(AudioVoice pVoice, float pVolume) override;
    bool IsPlaying(AudioVoice pVoice) const override;
    bool IsPaused(AudioVoice pVoice) const override;
    double Position(AudioVoice pVoice) const override;
    void SetMasterVolume(float pVolume) override;
    void SetMasterPaused(bool pPaused) override;
    void SamplesArrived(const AudioClip& pClip) override;

    // The voice's volume times the master volume; 0 for an unknown voice.
    float Loudness(AudioVoice pVoice) const;
    int voiceCount() const { return int(m_Voices.size()); }

private:
    enum class State { Stopped, Playing, Paused };
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        State state = State::Stopped;
        bool loop = false;
        double delay = 0;
        double elapsed = 0;    // running time up to `since`, delay included
        double since = 0;      // clock time elapsed was last brought up to date
        float volume = 1;
        bool awaiting = false;  // its clip was pending at the play: it holds after its delay
    };

    double Now() const;
    bool Running(const Voice& pVoice) const;
    double Elapsed(const Voice& pVoice) const;
    bool Ended(const Voice& pVoice) const;
    // Brings the voice's running time up to now and marks a finished one stopped.
    void Settle(Voice& pVoice);
    Voice* Find(AudioVoice pVoice);
    const Voice* Find(AudioVoice pVoice) const;

    std::function<double()> m_Clock;
    std::map<AudioVoice, Voice> m_Voices;
    AudioVoice m_Next = 1;
    float m_MasterVolume = 1;
    bool m_MasterPaused = false;
};

}  // namespace engine
