/*
 * Builds clips in one of two ways: complete from the start (a bare length or decoded samples), or
 * pending with a known format and length until samples arrive. A pending clip gets one Deliver
 * call, with floats, 16-bit values or a stream, and Accepts decides whether the data is kept. A
 * refused format leaves the member defaults, one channel at 44100 Hz and length 0, so later
 * divisions by the channel count stay valid.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {
bool GoodFormat(const std::string& pName, int pChannels, int pFrequency) {
    if (pChannels >= 1 && pFrequency >= 1) return true;
    Log::Warning("audio clip " + pName + ": bad format (" + std::to_string(pChannels) + " channels, " +
                 std::to_string(pFrequency) + " Hz), samples dropped");
    return false;
}

float LengthOf(std::size_t pFrames, int pFrequency) { return float(double(pFrames) / pFrequency); }
}  // namespace

AudioClip::AudioClip(std::string pName, float pLengthSeconds) : m_Name(std::move(pName)) {
    // Written as a negated >= so that NaN, which fails every comparison, is caught too.
    if (!(pLengthSeconds >= 0) || !std::isfinite(pLengthSeconds)) {
        Log::Warning("audio clip " + m_Name + ": bad length " + std::to_string(pLengthSeconds) + ", using 0");
        pLengthSeconds = 0;
    }
    m_Length = pLengthSeconds;
}

AudioClip::AudioClip(std::string pName, std::vector<float> pSamples, int pChannels, int pFrequency)
    : m_Name(std::move(pName)), m_Samples(std::move(pSamples)) {
    if (!GoodFormat(m_Name, pChannels, pFrequency)) {
        m_Samples.clear();
        return;
    }
    m_Channels = pChannels;
    m_Frequency = pFrequency;
    // The division drops an incomplete last frame: 7 samples on 2 channels count as 3 frames.
    m_Length = LengthOf(m_Samples.size() / std::size_t(pChannels), pFrequency);
}

AudioClip::AudioClip(std::string pName, std::vector<std::int16_t> pSamples, int pChannels, int pFrequency)
    : m_Name(std::move(pName)), m_Pcm16(std::move(pSamples)) {
    if (!GoodFormat(m_Name, pChannels, pFrequency)) {
        m_Pcm16.clear();
        return;
    }
    m_Channels = pChannels;
    m_Frequency = pFrequency;
    m_Length = LengthOf(m_Pcm16.size() / std::size_t(pChannels), pFrequency);
}

std::shared_ptr<AudioClip> AudioClip::MakePending(std::string pName, int pChannels, int pFrequency,
                                                  std::size_t pFrames) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_Name = std::move(pName);
    if (!GoodFormat(clip->m_Name, pChannels, pFrequency)) return clip;  // nothing to wait for
    clip->m_Channels = pChannels;
    clip->m_Frequency = pFrequency;
    clip->m_Length = LengthOf(pFrames, pFrequency);
    clip->m_Pending = true;
    clip->m_PendingFrames = pFrames;
    return clip;
}

std::size_t AudioClip::frameCount() const {
    if (m_Stream) return m_StreamFrames;
    return (m_Samples.empty() ? m_Pcm16.size() : m_Samples.size()) / std::size_t(m_Channels);
}

bool AudioClip::Accepts(std::size_t pCount) {
    if (!m_Pending) {
        Log::Warning("audio clip " + m_Name + ": samples delivered to a clip that does not wait for any, dropped");
        return false;
    }
    // Cleared before the count is checked, so a wrong or empty delivery ends the wait as well.
    m_Pending = false;
    std::size_t expected = m_PendingFrames * std::size_t(m_Channels);
    // A count of 0 is refused without a log line; 100 stereo frames need exactly 200.
    if (pCount == expected || pCount == 0) return pCount != 0;
    Log::Warning("audio clip " + m_Name + ": " + std::to_string(pCount) + " samples delivered for " +
                 std::to_string(expected) + ", dropped; it plays silently");
    return false;
}

void AudioClip::Deliver(std::vector<float> pSamples) {
    if (Accepts(pSamples.size())) m_Samples = std::move(pSamples);
}

void AudioClip::Deliver(std::vector<std::int16_t> pSamples) {
    if (Accepts(pSamples.size())) m_Pcm16 = std::move(pSamples);
}

void AudioClip::Deliver(std::shared_ptr<const AudioStream> pStream) {
    // A stream has no sample count to check, so the expected one is passed for it, and 0 for a
    // null stream.
    const std::size_t frames = m_PendingFrames;
    if (!Accepts(pStream ? frames * std::size_t(m_Channels) : 0)) return;
    m_Stream = std::move(pStream);
    m_StreamFrames = frames;
}

}  // namespace engine
