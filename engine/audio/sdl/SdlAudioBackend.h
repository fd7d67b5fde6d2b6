#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioMixer;

// Sound output through an SDL audio device whose callback runs our own mixer (AudioMixer). A
// voice is bookkeeping on the main thread; while it sounds it holds a mixer channel taken from
// a pool that grows on demand. Delays and positions run on a clock (unscaled game time unless
// given), so a delayed voice gets its channel at the first Update after its delay is over.
// Every change to the mixer is made under the device's lock; whether a channel's play has ended
// comes from the mixer's count of ended plays (atomics), read without it. Clips are converted
// once to the output's format and kept while a voice still holds them; a clip that holds 16-bit
// samples in that format plays straight from them, with no copy, and a streamed clip in that
// format is read from its stream as the device takes samples. A clip without samples plays
// silently by the clock; a voice given a pending clip waits, without a channel, until its
// samples arrive. Mono clips stay mono, half the samples of their stereo form. The backend
// owns its device and closes it, before anything the callback reads is freed, when destroyed.
class SdlAudioBackend : public AudioBackend {
public:
    // Opens the default output device (SDL audio subsystem) at pFrequency, 16-bit stereo,
    // whatever the device does (SDL converts). Null, with the reason in pError, when SDL audio
    // does not start or no device opens.
    static std::unique_ptr<SdlAudioBackend> Open(std::function<double()> pClock = {}, int pFrequency = 44100,
                                                 std::string* pError = nullptr);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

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
    // 16-bit at the output's rate, with its channel count or mono (played on every channel).
    bool PlaysPcm16(int pChannels, int pFrequency) const override;
    // Streamed clips in the output's format play from their stream, read as the device takes
    // samples, holding none of their samples.
    bool PlaysStreams(int pChannels, int pFrequency) const override;
    // Starts voices whose delay is over, restarts looping voices whose single pass ended,
    // returns finished voices' channels to the pool and drops conversions nobody holds.
    void Update() override;

    // The mixer's sample rate and channel count.
    int frequency() const { return m_Frequency; }
    int outputChannels() const { return m_OutputChannels; }
    // The mixer channel the voice sounds on now; -1 when it holds none (stopped, waiting out
    // its delay, silent clip).
    int ChannelOf(AudioVoice pVoice) const;
    // Mixer channels allocated so far.
    int channelCount() const { return m_ChannelCount; }
    // What the mixer channel does now (read under the device's lock).
    struct ChannelState {
        bool playing = false;
        bool paused = false;
        float volume = 0;
        const std::int16_t* data = nullptr;  // the samples it plays; null for a stream or no play
    };
    ChannelState StateOf(int pChannel) const;

    // The clip's samples (float or 16-bit) as interleaved signed 16-bit frames at pFrequency
    // with pChannels channels (resampled and remixed when the clip differs); empty when there
    // are no samples or the conversion fails.
    static std::vector<std::int16_t> ConvertClip(const AudioClip& pClip, int pFrequency, int pChannels);

private:
    struct Sound;
    enum class State { Stopped, Playing, Paused };
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        Sound* sound = nullptr;  // null: the clip plays silently by the clock
        State state = State::Stopped;
        bool loop = false;
        double delay = 0;
        double elapsed = 0;  // running time up to `since`, delay included
        double since = 0;
        float volume = 1;
        bool started = false;  // its delay is over and it was given its channel (or none)
        int channel = -1;
        std::uint32_t ticket = 0;  // the channel's play count when this voice's play started
        bool awaiting = false;     // its clip was pending at the play: it holds after its delay
    };

    SdlAudioBackend(std::function<double()> pClock, std::unique_ptr<AudioMixer> pMixer, std::uint32_t pDevice,
                    int pFrequency);

    double Now() const;
    bool Running(const Voice& pVoice) const;
    double Elapsed(const Voice& pVoice) const;
    bool ChannelDone(const Voice& pVoice) const;
    bool Ended(const Voice& pVoice) const;
    // Brings the voice up to now: starts it when its delay is over, restarts an ended pass of
    // a looping voice, marks a finished voice stopped and frees its channel.
    void Settle(Voice& pVoice);
    void StartChannel(Voice& pVoice);
    void ReleaseChannel(Voice& pVoice);
    int AcquireChannel();
    void ApplyVolume(const Voice& pVoice) const;
    Sound* SoundFor(const std::shared_ptr<const AudioClip>& pClip);
    Voice* Find(AudioVoice pVoice);
    const Voice* Find(AudioVoice pVoice) const;

    std::function<double()> m_Clock;
    // Read by the device's callback: outlives the open device (the destructor closes it first).
    std::unique_ptr<AudioMixer> m_Mixer;
    std::uint32_t m_Device;  // SDL's id of the open device
    int m_Frequency;
    int m_OutputChannels;
    std::map<AudioVoice, Voice> m_Voices;
    AudioVoice m_Next = 1;
    std::map<const AudioClip*, std::unique_ptr<Sound>> m_Sounds;
    std::vector<int> m_FreeChannels;
    std::vector<std::uint32_t> m_ChannelStarts;
    int m_ChannelCount = 0;
    float m_MasterVolume = 1;
    bool m_MasterPaused = false;
};

}  // namespace engine
