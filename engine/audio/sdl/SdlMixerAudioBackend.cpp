#include "engine/audio/sdl/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/sdl/SdlMixerLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
constexpr int kMaxChannels = 256;
constexpr int kFirstChannels = 16;
constexpr int kMixBufferFrames = 1024;
// A streamed clip plays as a looping chunk of silence this long whose samples the stream
// writes over as the mixer takes them.
constexpr std::size_t kStreamChunkFrames = 4096;

// Plays ended per mixer channel. The mixer calls the finished callback exactly once per
// play (natural end, expiry or halt), always with its audio lock held, so a play started as
// the channel's n-th has ended once this count reaches n.
std::array<std::atomic<std::uint32_t>, kMaxChannels> g_ChannelEnds{};
bool g_MixerOpen = false;
// The mixer's functions, copied from the loaded library when the mixer opens; the library is
// never unloaded, so they stay good for as long as the backend calls them.
SdlMixerFunctions g_Mix;

void SDLCALL CountChannelEnd(int pChannel) {
    if (pChannel >= 0 && pChannel < kMaxChannels)
        g_ChannelEnds[std::size_t(pChannel)].fetch_add(1, std::memory_order_acq_rel);
}

float Clamp01(float pValue) { return std::isfinite(pValue) ? std::clamp(pValue, 0.0f, 1.0f) : 0.0f; }

int MixVolume(float pVolume) {
    return std::clamp(int(std::lround(Clamp01(pVolume) * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

// One play of a streamed clip on a mixer channel: the mixer's effect on that channel, which
// the mixer runs on its own thread and ends (EndStream) when the play ends.
struct StreamPlay {
    std::unique_ptr<AudioStreamReader> reader;
    std::size_t channels = 2;
};

void SDLCALL ReadStream(int, void* pBuffer, int pBytes, void* pPlay) {
    auto* play = static_cast<StreamPlay*>(pPlay);
    std::size_t frames = std::size_t(std::max(pBytes, 0)) / (sizeof(std::int16_t) * play->channels);
    play->reader->Read(static_cast<std::int16_t*>(pBuffer), frames);
}

void SDLCALL EndStream(int, void* pPlay) { delete static_cast<StreamPlay*>(pPlay); }
}  // namespace

struct SdlMixerAudioBackend::Sound {
    std::weak_ptr<const AudioClip> clip;
    std::vector<std::int16_t> pcm;
    // Set for a streamed clip: pcm is then a short stretch of silence the stream overwrites.
    std::shared_ptr<const AudioStream> stream;
    // Points into pcm, or into the clip's own 16-bit samples when they are in the mixer's
    // format. The clip outlives every play of the chunk: a channel only plays it for a voice
    // that holds the clip, and is halted before the voice lets go.
    Mix_Chunk* chunk = nullptr;

    ~Sound() {
        if (chunk) g_Mix.FreeChunk(chunk);
    }
};

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::Open(std::function<double()> pClock, int pFrequency,
                                                                 std::string* pError) {
    auto fail = [&](std::string pWhy) -> std::unique_ptr<SdlMixerAudioBackend> {
        if (pError) *pError = std::move(pWhy);
        return nullptr;
    };
    if (g_MixerOpen) return fail("the mixer is already open");
    std::string why;
    const SdlMixerFunctions* mix = LoadSdlMixerLibrary(&why);
    if (!mix) return fail("mixer library: " + why);
    g_Mix = *mix;
    if (pFrequency < 8000 || pFrequency > 192000) pFrequency = 44100;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("SDL audio: ") + SDL_GetError());
    // The mixer always runs at the asked rate and in stereo; SDL converts its output for a
    // device that differs, so clips at that rate never need resampling up front.
    if (g_Mix.OpenAudioDevice(pFrequency, AUDIO_S16SYS, 2, kMixBufferFrames, nullptr, 0) != 0) {
        why = std::string("mixer: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    if (!g_Mix.QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS || frequency < 1 || channels < 1) {
        g_Mix.CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("mixer: the device has no usable 16-bit format");
    }
    g_MixerOpen = true;
    g_Mix.ChannelFinished(CountChannelEnd);
    return std::unique_ptr<SdlMixerAudioBackend>(new SdlMixerAudioBackend(std::move(pClock), frequency, channels));
}

SdlMixerAudioBackend::SdlMixerAudioBackend(std::function<double()> pClock, int pFrequency, int pChannels)
    : m_Clock(std::move(pClock)), m_Frequency(pFrequency), m_OutputChannels(pChannels), m_ChannelStarts(kMaxChannels) {
    // The counts outlive a mixer that was closed and opened again; every earlier play has ended.
    for (int c = 0; c < kMaxChannels; ++c) m_ChannelStarts[std::size_t(c)] = g_ChannelEnds[std::size_t(c)].load();
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    g_Mix.HaltChannel(-1);
    g_Mix.ChannelFinished(nullptr);
    m_Voices.clear();
    m_Sounds.clear();  // chunks go before the mixer does
    g_Mix.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_MixerOpen = false;
}

std::vector<std::int16_t> SdlMixerAudioBackend::ConvertClip(const AudioClip& pClip, int pFrequency, int pChannels) {
    std::vector<std::int16_t> out;
    if (!pClip.hasSamples() || pFrequency < 1 || pChannels < 1) return out;
    if (pClip.stream()) {
        std::vector<std::int16_t> read(pClip.frameCount() * std::size_t(pClip.channels()));
        pClip.stream()->Open()->Read(read.data(), pClip.frameCount());
        return ConvertClip(AudioClip(pClip.name(), std::move(read), pClip.channels(), pClip.frequency()), pFrequency,
                           pChannels);
    }
    const auto& floats = pClip.samples();
    const auto& pcm = pClip.pcm16();
    if (pClip.frequency() == pFrequency && pClip.channels() == pChannels) {
        if (!pcm.empty()) return pcm;
        out.resize(floats.size());
        std::transform(floats.begin(), floats.end(), out.begin(), AudioClip::ToPcm16);
        return out;
    }
    if (pClip.channels() > 255 || pChannels > 255) return out;
    const bool fromPcm = !pcm.empty();
    SDL_AudioStream* stream = SDL_NewAudioStream(fromPcm ? AUDIO_S16SYS : AUDIO_F32SYS, Uint8(pClip.channels()),
                                                 pClip.frequency(), AUDIO_S16SYS, Uint8(pChannels), pFrequency);
    if (!stream) return out;
    // The resampler keeps back a little output even when flushed: a quarter second of
    // silence after the clip pushes all of it out, and the output is cut back to length.
    std::size_t inFrames = pClip.frameCount();
    auto outFrames = std::size_t(std::llround(double(inFrames) * pFrequency / pClip.frequency()));
    std::size_t padded = inFrames * std::size_t(pClip.channels()) +
                         std::size_t(pClip.frequency() / 4 + 1) * std::size_t(pClip.channels());
    bool ok = false;
    if (fromPcm) {
        std::vector<std::int16_t> in(padded);
        std::copy(pcm.begin(), pcm.end(), in.begin());
        ok = SDL_AudioStreamPut(stream, in.data(), int(in.size() * sizeof(std::int16_t))) == 0;
    } else {
        std::vector<float> clean(padded);
        std::transform(floats.begin(), floats.end(), clean.begin(),
                       [](float s) { return std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f; });
        ok = SDL_AudioStreamPut(stream, clean.data(), int(clean.size() * sizeof(float))) == 0;
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    // The stream hands its output out in pieces; take them until it has none left.
    std::vector<std::int16_t> piece(4096 * std::size_t(pChannels));
    int got = 0;
    while (ok && (got = SDL_AudioStreamGet(stream, piece.data(), int(piece.size() * sizeof(std::int16_t)))) > 0)
        out.insert(out.end(), piece.begin(), piece.begin() + got / int(sizeof(std::int16_t)));
    SDL_FreeAudioStream(stream);
    if (!ok || got < 0) return {};
    out.resize(std::min(out.size() / std::size_t(pChannels), outFrames) * std::size_t(pChannels));
    return out;
}

double SdlMixerAudioBackend::Now() const { return m_Clock ? m_Clock() : Time::unscaledTime(); }

SdlMixerAudioBackend::Voice* SdlMixerAudioBackend::Find(AudioVoice pVoice) {
    auto it = m_Voices.find(pVoice);
    if (it != m_Voices.end()) return &it->second;
    Log::Warning("audio: no voice " + std::to_string(pVoice));
    return nullptr;
}

const SdlMixerAudioBackend::Voice* SdlMixerAudioBackend::Find(AudioVoice pVoice) const {
    auto it = m_Voices.find(pVoice);
    return it == m_Voices.end() ? nullptr : &it->second;
}

bool SdlMixerAudioBackend::Running(const Voice& pVoice) const {
    return pVoice.state == State::Playing && !m_MasterPaused;
}

double SdlMixerAudioBackend::Elapsed(const Voice& pVoice) const {
    double elapsed = pVoice.elapsed + (Running(pVoice) ? std::max(0.0, Now() - pVoice.since) : 0.0);
    return pVoice.awaiting ? std::min(elapsed, pVoice.delay) : elapsed;
}

bool SdlMixerAudioBackend::ChannelDone(const Voice& pVoice) const {
    if (pVoice.channel < 0) return true;
    auto ends = g_ChannelEnds[std::size_t(pVoice.channel)].load(std::memory_order_acquire);
    return std::int32_t(ends - pVoice.ticket) >= 0;
}

bool SdlMixerAudioBackend::Ended(const Voice& pVoice) const {
    if (pVoice.loop) return false;
    if (pVoice.channel >= 0) return ChannelDone(pVoice);
    if (!pVoice.started) return false;  // still waiting out its delay
    double length = pVoice.clip ? pVoice.clip->length() : 0.0;
    return Elapsed(pVoice) >= pVoice.delay + length;
}

SdlMixerAudioBackend::Sound* SdlMixerAudioBackend::SoundFor(const std::shared_ptr<const AudioClip>& pClip) {
    if (pClip->pending()) return nullptr;  // nothing to convert yet; asked again on arrival
    auto& slot = m_Sounds[pClip.get()];
    if (slot && !slot->clip.expired()) return slot->chunk ? slot.get() : nullptr;
    slot = std::make_unique<Sound>();
    slot->clip = pClip;
    if (!pClip->hasSamples()) {
        Log::Info("audio: clip " + pClip->name() + " has no samples; it plays silently");
        return nullptr;
    }
    // The mixer only reads the samples it is given.
    std::int16_t* data = nullptr;
    std::size_t count = 0;
    if (pClip->stream() && PlaysStreams(pClip->channels(), pClip->frequency())) {
        slot->stream = pClip->stream();
        slot->pcm.assign(kStreamChunkFrames * std::size_t(m_OutputChannels), 0);
        data = slot->pcm.data();
        count = slot->pcm.size();
    } else if (!pClip->pcm16().empty() && PlaysPcm16(pClip->channels(), pClip->frequency())) {
        data = const_cast<std::int16_t*>(pClip->pcm16().data());
        count = pClip->pcm16().size();
    } else {
        slot->pcm = ConvertClip(*pClip, m_Frequency, m_OutputChannels);
        data = slot->pcm.data();
        count = slot->pcm.size();
    }
    if (count > 0)
        slot->chunk = g_Mix.QuickLoad_RAW(reinterpret_cast<Uint8*>(data), Uint32(count * sizeof(std::int16_t)));
    if (!slot->chunk) {
        Log::Warning("audio: clip " + pClip->name() + " can't be converted for the mixer (" + SDL_GetError() +
                     "); it plays silently");
        return nullptr;
    }
    return slot.get();
}

int SdlMixerAudioBackend::AcquireChannel() {
    if (m_FreeChannels.empty() && m_ChannelCount < kMaxChannels) {
        int want = std::min(kMaxChannels, std::max(kFirstChannels, m_ChannelCount * 2));
        int got = std::min(g_Mix.AllocateChannels(want), kMaxChannels);
        for (int c = got - 1; c >= m_ChannelCount; --c) m_FreeChannels.push_back(c);
        m_ChannelCount = std::max(m_ChannelCount, got);
    }
    if (m_FreeChannels.empty()) return -1;
    int channel = m_FreeChannels.back();
    m_FreeChannels.pop_back();
    return channel;
}

void SdlMixerAudioBackend::ApplyVolume(const Voice& pVoice) const {
    if (pVoice.channel >= 0) g_Mix.Volume(pVoice.channel, MixVolume(pVoice.volume * m_MasterVolume));
}

void SdlMixerAudioBackend::StartChannel(Voice& pVoice) {
    pVoice.started = true;
    if (!pVoice.sound) return;
    if (pVoice.channel < 0) {
        pVoice.channel = AcquireChannel();
        if (pVoice.channel < 0) {
            Log::Warning("audio: every mixer channel is in use; " + pVoice.clip->name() + " is not heard");
            return;
        }
    } else if (!ChannelDone(pVoice)) {
        g_Mix.HaltChannel(pVoice.channel);
    }
    ApplyVolume(pVoice);
    // A streamed clip's chunk loops for as long as the clip plays; a single pass ends by time.
    // Its effect goes on the idle channel before the play starts, so the first samples the
    // mixer takes are the stream's first.
    const bool streamed = pVoice.sound->stream != nullptr;
    if (streamed) {
        auto* play = new StreamPlay{pVoice.sound->stream->Open(), std::size_t(m_OutputChannels)};
        if (!g_Mix.RegisterEffect(pVoice.channel, ReadStream, EndStream, play)) {
            delete play;
            Log::Warning("audio: " + pVoice.clip->name() + " can't be streamed: " + SDL_GetError());
        }
    }
    int loops = pVoice.loop || streamed ? -1 : 0;
    int ticks = streamed && !pVoice.loop ? std::max(1, int(std::ceil(pVoice.clip->length() * 1000))) : -1;
    if (g_Mix.PlayChannelTimed(pVoice.channel, pVoice.sound->chunk, loops, ticks) < 0) {
        Log::Warning("audio: " + pVoice.clip->name() + " can't play: " + SDL_GetError());
        if (streamed) g_Mix.UnregisterAllEffects(pVoice.channel);
        m_FreeChannels.push_back(pVoice.channel);
        pVoice.channel = -1;
        return;
    }
    pVoice.ticket = ++m_ChannelStarts[std::size_t(pVoice.channel)];
    pVoice.channelLoops = pVoice.loop || streamed;
    if (pVoice.state == State::Paused || m_MasterPaused) g_Mix.Pause(pVoice.channel);
}

void SdlMixerAudioBackend::ReleaseChannel(Voice& pVoice) {
    if (pVoice.channel < 0) return;
    if (!ChannelDone(pVoice)) g_Mix.HaltChannel(pVoice.channel);
    m_FreeChannels.push_back(pVoice.channel);
    pVoice.channel = -1;
    pVoice.channelLoops = false;
}

void SdlMixerAudioBackend::Settle(Voice& pVoice) {
    pVoice.elapsed = Elapsed(pVoice);
    pVoice.since = Now();
    if (pVoice.state == State::Stopped) return;
    if (!pVoice.started) {
        if (pVoice.state == State::Playing && !pVoice.awaiting && pVoice.elapsed >= pVoice.delay)
            StartChannel(pVoice);
        return;
    }
    if (Ended(pVoice)) {
        ReleaseChannel(pVoice);
        pVoice.state = State::Stopped;
        pVoice.elapsed = 0;
        pVoice.started = false;
        return;
    }
    // A voice switched to looping during a single pass starts over once that pass is done.
    if (pVoice.loop && pVoice.channel >= 0 && ChannelDone(pVoice)) StartChannel(pVoice);
}

AudioVoice SdlMixerAudioBackend::CreateVoice() {
    AudioVoice id = m_Next++;
    m_Voices[id].since = Now();
    return id;
}

void SdlMixerAudioBackend::DestroyVoice(AudioVoice pVoice) {
    auto it = m_Voices.find(pVoice);
    if (it == m_Voices.end()) return;
    ReleaseChannel(it->second);
    m_Voices.erase(it);
}

void SdlMixerAudioBackend::Play(AudioVoice pVoice, std::shared_ptr<const AudioClip> pClip, bool pLoop,
                                double pDelaySeconds) {
    Voice* v = Find(pVoice);
    if (!v) return;
    ReleaseChannel(*v);
    v->clip = std::move(pClip);
    v->awaiting = v->clip && v->clip->pending();
    v->sound = v->clip && !v->awaiting ? SoundFor(v->clip) : nullptr;
    v->loop = pLoop;
    v->delay = std::isfinite(pDelaySeconds) ? std::max(0.0, pDelaySeconds) : 0.0;
    v->elapsed = 0;
    v->since = Now();
    v->started = false;
    v->state = v->clip ? State::Playing : State::Stopped;
    if (v->state == State::Playing && !v->awaiting && v->delay <= 0) StartChannel(*v);
}

void SdlMixerAudioBackend::Stop(AudioVoice pVoice) {
    Voice* v = Find(pVoice);
    if (!v) return;
    ReleaseChannel(*v);
    v->state = State::Stopped;
    v->elapsed = 0;
    v->since = Now();
    v->started = false;
    v->awaiting = false;
}

void SdlMixerAudioBackend::Pause(AudioVoice pVoice) {
    Voice* v = Find(pVoice);
    if (!v) return;
    Settle(*v);
    if (v->state != State::Playing) return;
    v->state = State::Paused;
    if (v->channel >= 0) g_Mix.Pause(v->channel);
}

void SdlMixerAudioBackend::Resume(AudioVoice pVoice) {
    Voice* v = Find(pVoice);
    if (!v) return;
    Settle(*v);
    if (v->state != State::Paused) return;
    v->state = State::Playing;
    if (v->channel >= 0 && !m_MasterPaused)
        g_Mix.Resume(v->channel);
    else if (!v->started)
        Settle(*v);  // a delay or a wait for samples that ended while paused: start now
}

void SdlMixerAudioBackend::SetLoop(AudioVoice pVoice, bool pLoop) {
    Voice* v = Find(pVoice);
    if (!v) return;
    Settle(*v);
    if (pLoop == v->loop) return;
    double length = v->clip ? v->clip->length() : 0.0;
    if (v->state != State::Stopped && v->loop && length > 0) {
        // Keep the place within the current pass, so playback ends when that pass does.
        double intoClip = v->elapsed - v->delay;
        if (intoClip > length) v->elapsed = v->delay + std::fmod(intoClip, length);
    }
    if (v->channel >= 0 && v->channelLoops && !ChannelDone(*v)) {
        if (pLoop) {
            g_Mix.ExpireChannel(v->channel, -1);
        } else {
            double left = length - std::clamp(v->elapsed - v->delay, 0.0, length);
            g_Mix.ExpireChannel(v->channel, std::max(1, int(std::ceil(left * 1000))));
        }
    }
    v->loop = pLoop;
}

void SdlMixerAudioBackend::SetVolume(AudioVoice pVoice, float pVolume) {
    Voice* v = Find(pVoice);
    if (!v) return;
    v->volume = Clamp01(pVolume);
    ApplyVolume(*v);
}

bool SdlMixerAudioBackend::IsPlaying(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    return v && v->state == State::Playing && !Ended(*v);
}

bool SdlMixerAudioBackend::IsPaused(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    return v && v->state == State::Paused;
}

double SdlMixerAudioBackend::Position(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    if (!v || v->state == State::Stopped || Ended(*v)) return 0;
    double intoClip = Elapsed(*v) - v->delay;
    if (intoClip <= 0) return 0;
    double length = v->clip ? v->clip->length() : 0.0;
    if (v->loop) return length > 0 ? std::fmod(intoClip, length) : 0.0;
    return std::min(intoClip, length);
}

int SdlMixerAudioBackend::ChannelOf(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    return v ? v->channel : -1;
}

void SdlMixerAudioBackend::SetMasterVolume(float pVolume) {
    m_MasterVolume = Clamp01(pVolume);
    for (auto& [id, v] : m_Voices) ApplyVolume(v);
}

void SdlMixerAudioBackend::SetMasterPaused(bool pPaused) {
    if (pPaused == m_MasterPaused) return;
    for (auto& [id, v] : m_Voices) Settle(v);
    m_MasterPaused = pPaused;
    for (auto& [id, v] : m_Voices) {
        if (v.channel < 0) continue;
        if (pPaused)
            g_Mix.Pause(v.channel);
        else if (v.state == State::Playing)
            g_Mix.Resume(v.channel);
    }
}

void SdlMixerAudioBackend::SamplesArrived(const AudioClip& pClip) {
    for (auto& [id, v] : m_Voices) {
        if (!v.awaiting || v.clip.get() != &pClip) continue;
        Settle(v);  // the time held so far; the clock runs on from now
        v.awaiting = false;
        v.sound = SoundFor(v.clip);
        Settle(v);  // starts it now unless it is paused, stopped or still in its delay
    }
}

bool SdlMixerAudioBackend::PlaysPcm16(int pChannels, int pFrequency) const {
    return pChannels == m_OutputChannels && pFrequency == m_Frequency;
}

bool SdlMixerAudioBackend::PlaysStreams(int pChannels, int pFrequency) const {
    return PlaysPcm16(pChannels, pFrequency);
}

void SdlMixerAudioBackend::Update() {
    for (auto& [id, v] : m_Voices) Settle(v);
    std::erase_if(m_Sounds, [](const auto& pEntry) { return pEntry.second->clip.expired(); });
}

}  // namespace engine
