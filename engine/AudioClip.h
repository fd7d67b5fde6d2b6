#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound: its length and, when decoded, its samples (interleaved, -1..1). Shared between
// the sources playing it.
class AudioClip {
public:
    // A clip known only by its length (the samples come with the backend that plays them).
    AudioClip(std::string pName, float pLengthSeconds);
    // A clip from decoded samples; its length follows from the sample count.
    AudioClip(std::string pName, std::vector<float> pSamples, int pChannels, int pFrequency);

    const std::string& name() const { return m_Name; }
    // Seconds, never negative.
    float length() const { return m_Length; }
    int channels() const { return m_Channels; }
    int frequency() const { return m_Frequency; }
    const std::vector<float>& samples() const { return m_Samples; }
    bool hasSamples() const { return !m_Samples.empty(); }

private:
    std::string m_Name;
    float m_Length = 0;
    int m_Channels = 1;
    int m_Frequency = 44100;
    std::vector<float> m_Samples;
};

}  // namespace engine
