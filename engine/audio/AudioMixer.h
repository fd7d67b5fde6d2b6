#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Mixes channels of signed 16-bit interleaved frames at the output's rate, each with the
// output's channel count or mono (heard alike on every output channel), into one output
// buffer: each playing channel is scaled by its volume, the channels are summed in floats and
// the sum is clamped to 16 bits, so loud overlaps flatten instead of wrapping.
// A channel plays samples it does not own (the caller keeps them alive for the play) or a
// stream reader it owns, once or on a loop.
//
// Not thread safe: the caller serialises every call (the SDL backend holds its device's
// lock around changes, and SDL holds it around the callback that mixes). Only the count of
// ended plays (Ends) may be read from any thread at any time. Mix never allocates.
class AudioMixer {
public:
    static constexpr int kMaxChannels = 256;

    // Output of pOutputChannels interleaved channels; Mix works in pieces of at most
    // pBlockFrames frames (its scratch buffers are made here, once).
    AudioMixer(int pOutputChannels, std::size_t pBlockFrames = 1024);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Grows the channels to pCount (at most kMaxChannels; never shrinks); the count now.
    int AllocateChannels(int pCount);
    int channelCount() const { return m_ChannelCount; }
    int outputChannels() const { return m_OutputChannels; }

    // Starts a play of pFrames frames at pData on the channel, from its first frame, not
    // paused; a play still going there ends first. pData must stay valid until the play ends.
    // Its frames have pSourceChannels samples: 1 or the output's count (0 means the latter);
    // any other count plays nothing.
    void Play(int pChannel, const std::int16_t* pData, std::size_t pFrames, bool pLoop, int pSourceChannels = 0);
    // The same from a stream of frames in the output's format, whose pass is pFrames frames
    // long: a single pass ends after pFrames; a loop reads on for ever.
    void PlayStream(int pChannel, std::unique_ptr<AudioStreamReader> pReader, std::size_t pFrames, bool pLoop);
    // Ends the channel's play (counted as ended when it was still going) and hands back its
    // stream reader, if any, for the caller to free outside its lock.
    std::unique_ptr<AudioStreamReader> Halt(int pChannel);
    // Freezes or releases the channel where it is.
    void SetPaused(int pChannel, bool pPaused);
    // 0..1 (values outside are clamped; NaN is silence).
    void SetVolume(int pChannel, float pVolume);
    // Whether the play wraps at the end of its pass; a play that stops looping ends at the
    // end of the pass it is in.
    void SetLoop(int pChannel, bool pLoop);

    // What a channel does now.
    struct ChannelInfo {
        bool playing = false;
        bool paused = false;
        bool loop = false;
        float volume = 0;
        // The samples it plays from; null for a stream or no play.
        const std::int16_t* data = nullptr;
        // Frames into the current pass.
        std::size_t position = 0;
    };
    ChannelInfo Info(int pChannel) const;
    // Plays ended on the channel so far (natural end or halt), each counted once; safe to read
    // from any thread.
    std::uint32_t Ends(int pChannel) const;

    // Writes pFrames frames of the mix to pOut and moves every playing channel on.
    void Mix(std::int16_t* pOut, std::size_t pFrames);

private:
    struct Channel {
        const std::int16_t* data = nullptr;
        std::unique_ptr<AudioStreamReader> reader;
        std::size_t frames = 0;
        std::size_t position = 0;
        std::size_t width = 1;  // samples per frame of data: 1 or the output's count
        float volume = 1;
        bool playing = false;
        bool paused = false;
        bool loop = false;
        std::atomic<std::uint32_t> ends{0};
    };

    bool Valid(int pChannel) const { return pChannel >= 0 && pChannel < m_ChannelCount; }
    void End(Channel& pChannel);
    // Adds up to pFrames frames of the channel into m_Sum from frame pAt on.
    void MixChannel(Channel& pChannel, std::size_t pAt, std::size_t pFrames);

    int m_OutputChannels;
    std::size_t m_BlockFrames;
    int m_ChannelCount = 0;
    std::array<Channel, kMaxChannels> m_Channels;
    std::vector<float> m_Sum;
    std::vector<std::int16_t> m_Read;
};

}  // namespace engine
