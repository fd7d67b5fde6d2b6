/*
 * Mixes in blocks: Mix clears the float sum, lets MixChannel add every channel that is playing and
 * not paused, then clamps and rounds the sum to 16 bits. Play and PlayStream set a channel up, and
 * every play finishes through End, whether it runs out, is replaced or is halted. The two scratch
 * buffers are shared by all channels, one after another. A channel marked as playing has at least
 * one frame, which MixChannel relies on.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioMixer::AudioMixer(int pOutputChannels, std::size_t pBlockFrames)
    : m_OutputChannels(std::max(1, pOutputChannels)), m_BlockFrames(std::max<std::size_t>(1, pBlockFrames)) {
    m_Sum.resize(m_BlockFrames * std::size_t(m_OutputChannels));
    m_Read.resize(m_BlockFrames * std::size_t(m_OutputChannels));
}

int AudioMixer::AllocateChannels(int pCount) {
    // The present count is the lower bound: with 8 channels, asking for 4 keeps 8, and asking for
    // 300 gives 256.
    m_ChannelCount = std::clamp(pCount, m_ChannelCount, kMaxChannels);
    return m_ChannelCount;
}

void AudioMixer::End(Channel& pChannel) {
    // Keeps a play from being counted twice, for example when Halt follows its natural end.
    if (!pChannel.playing) return;
    pChannel.playing = false;
    pChannel.paused = false;
    pChannel.data = nullptr;
    pChannel.ends.fetch_add(1, std::memory_order_acq_rel);
}

void AudioMixer::Play(int pChannel, const std::int16_t* pData, std::size_t pFrames, bool pLoop,
                      int pSourceChannels) {
    if (!Valid(pChannel)) return;
    Channel& c = m_Channels[std::size_t(pChannel)];
    // Must come before the fields are overwritten, so that the replaced play is counted as ended.
    End(c);
    c.reader.reset();
    if (pSourceChannels == 0) pSourceChannels = m_OutputChannels;
    const bool fits = pSourceChannels == 1 || pSourceChannels == m_OutputChannels;
    c.data = pData;
    c.width = std::size_t(pSourceChannels);
    // A null pointer or a channel count that does not fit becomes an empty play, which still adds
    // one to the ended count below.
    c.frames = pData && fits ? pFrames : 0;
    c.position = 0;
    c.loop = pLoop;
    c.paused = false;
    c.playing = true;
    if (c.frames == 0) End(c);  // nothing to play: over at once
}

void AudioMixer::PlayStream(int pChannel, std::unique_ptr<AudioStreamReader> pReader, std::size_t pFrames,
                            bool pLoop) {
    if (!Valid(pChannel)) return;
    Channel& c = m_Channels[std::size_t(pChannel)];
    End(c);
    c.data = nullptr;
    c.width = std::size_t(m_OutputChannels);
    // Frees a reader left from an earlier play, here on the caller's thread.
    c.reader = std::move(pReader);
    c.frames = c.reader ? pFrames : 0;
    c.position = 0;
    c.loop = pLoop;
    c.paused = false;
    c.playing = true;
    if (c.frames == 0) End(c);
}

std::unique_ptr<AudioStreamReader> AudioMixer::Halt(int pChannel) {
    if (!Valid(pChannel)) return nullptr;
    Channel& c = m_Channels[std::size_t(pChannel)];
    End(c);
    // Handed back even when the play had already ended by itself, since End leaves the reader in
    // place.
    return std::move(c.reader);
}

void AudioMixer::SetPaused(int pChannel, bool pPaused) {
    if (Valid(pChannel) && m_Channels[std::size_t(pChannel)].playing) m_Channels[std::size_t(pChannel)].paused = pPaused;
}

void AudioMixer::SetVolume(int pChannel, float pVolume) {
    if (Valid(pChannel))
        m_Channels[std::size_t(pChannel)].volume = std::isfinite(pVolume) ? std::clamp(pVolume, 0.0f, 1.0f) : 0.0f;
}

void AudioMixer::SetLoop(int pChannel, bool pLoop) {
    if (Valid(pChannel)) m_Channels[std::size_t(pChannel)].loop = pLoop;
}

AudioMixer::ChannelInfo AudioMixer::Info(int pChannel) const {
    if (!Valid(pChannel)) return {};
    const Channel& c = m_Channels[std::size_t(pChannel)];
    return {c.playing, c.paused, c.loop, c.volume, c.data, c.position};
}

std::uint32_t AudioMixer::Ends(int pChannel) const {
    // Checked against the fixed array size, not the channel count, which is a plain int that
    // another thread may be changing.
    if (pChannel < 0 || pChannel >= kMaxChannels) return 0;
    return m_Channels[std::size_t(pChannel)].ends.load(std::memory_order_acquire);
}

void AudioMixer::MixChannel(Channel& pChannel, std::size_t pAt, std::size_t pFrames) {
    const auto width = std::size_t(m_OutputChannels);
    const float gain = pChannel.volume;
    while (pFrames > 0 && pChannel.playing) {
        // A loop reads on through the end of its pass; a single pass stops there.
        std::size_t left = pChannel.frames - pChannel.position;
        // A looping stream needs no split because its reader wraps by itself; held samples stop at
        // the end of the pass and the next turn starts again at frame 0.
        std::size_t n = pChannel.reader && pChannel.loop ? pFrames : std::min(pFrames, left);
        const std::int16_t* in = nullptr;
        if (pChannel.reader) {
            // Read even at volume 0, so a silent stream keeps its place in time.
            pChannel.reader->Read(m_Read.data(), n);
            in = m_Read.data();
        } else {
            in = pChannel.data + pChannel.position * pChannel.width;
        }
        float* sum = m_Sum.data() + pAt * width;
        if (gain > 0 && pChannel.width == width) {
            for (std::size_t i = 0; i < n * width; ++i) sum[i] += float(in[i]) * gain;
        } else if (gain > 0) {
            // Mono: the one sample goes to every output channel.
            for (std::size_t f = 0; f < n; ++f) {
                float v = float(in[f]) * gain;
                for (std::size_t k = 0; k < width; ++k) sum[f * width + k] += v;
            }
        }
        pAt += n;
        pFrames -= n;
        // With 100 frames, position 90 and 30 frames read from a looping stream, this gives 20. It
        // stays within the pass, so a loop switched off later still ends at the right frame.
        pChannel.position = (pChannel.position + n) % pChannel.frames;
        // An ended stream keeps its reader: it is freed by the Halt that releases the channel,
        // never on the mixing thread.
        if (n >= left && !pChannel.loop) End(pChannel);
    }
}

void AudioMixer::Mix(std::int16_t* pOut, std::size_t pFrames) {
    const auto width = std::size_t(m_OutputChannels);
    while (pFrames > 0) {
        std::size_t n = std::min(pFrames, m_BlockFrames);
        std::fill(m_Sum.begin(), m_Sum.begin() + std::ptrdiff_t(n * width), 0.0f);
        for (int c = 0; c < m_ChannelCount; ++c) {
            Channel& channel = m_Channels[std::size_t(c)];
            if (channel.playing && !channel.paused) MixChannel(channel, 0, n);
        }
        // Clamping comes before the narrowing: 30000 + 10000 gives 32767 instead of wrapping to a
        // negative value.
        for (std::size_t i = 0; i < n * width; ++i)
            pOut[i] = std::int16_t(std::lrint(std::clamp(m_Sum[i], -32768.0f, 32767.0f)));
        pOut += n * width;
        pFrames -= n;
    }
}

}  // namespace engine
