/*
 * Builds clips with a valid length, either given directly or worked out from decoded samples.
 */
#include "engine/AudioClip.h"

#include <cmath>

#include "engine/Log.h"

namespace engine {

AudioClip::AudioClip(std::string pName, float pLengthSeconds) : m_Name(std::move(pName)) {
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(pLengthSeconds >= 0) || !std::isfinite(pLengthSeconds)) {
        Log::Warning("audio clip " + m_Name + ": bad length " + std::to_string(pLengthSeconds) + ", using 0");
        pLengthSeconds = 0;
    }
    m_Length = pLengthSeconds;
}

AudioClip::AudioClip(std::string pName, std::vector<float> pSamples, int pChannels, int pFrequency)
    : m_Name(std::move(pName)), m_Samples(std::move(pSamples)) {
    if (pChannels < 1 || pFrequency < 1) {
        Log::Warning("audio clip " + m_Name + ": bad format (" + std::to_string(pChannels) + " channels, " +
                     std::to_string(pFrequency) + " Hz), samples dropped");
        m_Samples.clear();
        return;
    }
    m_Channels = pChannels;
    m_Frequency = pFrequency;
    // The whole-number division drops an incomplete last frame: 88201 samples in 2 channels make
    // 44100 frames, which is 1 second at 44100 Hz.
    m_Length = float(double(m_Samples.size() / size_t(pChannels)) / pFrequency);
}

}  // namespace engine
