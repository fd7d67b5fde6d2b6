#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Gives a streamed clip's signed 16-bit frames (interleaved) in order from its first frame, and
// from the first frame again after its last: a loop.
class AudioStreamReader {
public:
    virtual ~AudioStreamReader() = default;
    // Writes the next pFrames frames to pOut.
    virtual void Read(std::int16_t* pOut, std::size_t pFrames) = 0;
};

// Samples made as they are played instead of held. Readers are independent of each other and
// may be used on a thread other than the one that opened them.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // A reader at the first frame.
    virtual std::unique_ptr<AudioStreamReader> Open() const = 0;
};

// A sound: its length and, when decoded, its samples (interleaved), held either as floats
// (-1..1) or as signed 16-bit values, whichever it was made from. Shared between the sources
// playing it.
//
// A clip can instead be streamed: its samples are not held but made as it plays (stream()),
// always as signed 16-bit values.
//
// A clip can also be pending: its format and length are known but its samples are still
// being made (see Audio::MakeClipInBackground). Sources play a pending clip like any other;
// the backend holds the play until the samples arrive and starts it from the clip's start
// then. The samples are handed over once, on the main thread, through Audio::DeliverSamples.
class AudioClip {
public:
    // A clip known only by its length (the samples come with the backend that plays them).
    AudioClip(std::string pName, float pLengthSeconds);
    // A clip from decoded samples; its length follows from the sample count.
    AudioClip(std::string pName, std::vector<float> pSamples, int pChannels, int pFrequency);
    AudioClip(std::string pName, std::vector<std::int16_t> pSamples, int pChannels, int pFrequency);

    // A clip of pFrames frames whose samples come later; until then it has none.
    static std::shared_ptr<AudioClip> MakePending(std::string pName, int pChannels, int pFrequency,
                                                  std::size_t pFrames);

    const std::string& name() const { return m_Name; }
    // Seconds, never negative.
    float length() const { return m_Length; }
    int channels() const { return m_Channels; }
    int frequency() const { return m_Frequency; }
    // Float samples; empty when the clip holds 16-bit samples (or none).
    const std::vector<float>& samples() const { return m_Samples; }
    // Signed 16-bit samples; empty when the clip holds float samples (or none).
    const std::vector<std::int16_t>& pcm16() const { return m_Pcm16; }
    // The stream that makes its 16-bit samples as it plays; null unless the clip is streamed.
    const std::shared_ptr<const AudioStream>& stream() const { return m_Stream; }
    bool hasSamples() const { return !m_Samples.empty() || !m_Pcm16.empty() || m_Stream; }
    // Frames of samples held (0 while pending or without samples).
    std::size_t frameCount() const;
    // Waiting for samples that are still being made.
    bool pending() const { return m_Pending; }

    // The 16-bit value of a float sample: clamped to -1..1, scaled by 32767 and rounded to
    // nearest; 0 for NaN and infinities. Every conversion of float clips uses it, so a clip
    // converted early plays exactly as one converted by the backend.
    static std::int16_t ToPcm16(float pSample) {
        if (!std::isfinite(pSample)) return 0;
        return std::int16_t(std::lrint(std::clamp(pSample, -1.0f, 1.0f) * 32767.0f));
    }

private:
    friend class Audio;
    AudioClip() = default;
    // Ends the wait of a pending clip. Samples of the wrong count are dropped with a log
    // line (the clip then plays silently); an empty vector means there are none.
    void Deliver(std::vector<float> pSamples);
    void Deliver(std::vector<std::int16_t> pSamples);
    void Deliver(std::shared_ptr<const AudioStream> pStream);
    // False, with a log line, unless the clip is pending and pCount fits its length.
    bool Accepts(std::size_t pCount);

    std::string m_Name;
    float m_Length = 0;
    int m_Channels = 1;
    int m_Frequency = 44100;
    std::vector<float> m_Samples;
    std::vector<std::int16_t> m_Pcm16;
    std::shared_ptr<const AudioStream> m_Stream;
    std::size_t m_StreamFrames = 0;
    bool m_Pending = false;
    std::size_t m_PendingFrames = 0;
};

}  // namespace engine
