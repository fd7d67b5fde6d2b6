#include "engine/audio/sdl/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
constexpr int kMaxChannels = AudioMixer::kMaxChannels;
constexpr int kFirstChannels = 16;
constexpr int kMixBufferFrames = 1024;
constexpr int kOutputChannels = 2;

float Clamp01(float pValue) { return std::isfinite(pValue) ? std::clamp(pValue, 0.0f, 1.0f) : 0.0f; }

// The device's callback, on SDL's audio thread with the device's lock held.
void SDLCALL MixInto(void* pMixer, Uint8* pStream, int pBytes) {
    auto* mixer = static_cast<AudioMixer*>(pMixer);
    auto frames = std::size_t(std::max(pBytes, 0)) / (sizeof(std::int16_t) * std::size_t(mixer->outputChannels()));
    mixer->Mix(reinterpret_cast<std::int16_t*>(pStream), frames);
}

// Holds the device's lock, so the callback sees each change whole.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID pDevice) : m_Device(pDevice) { SDL_LockAudioDevice(m_Device); }
    ~DeviceLock() { SDL_UnlockAudioDevice(m_Device); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID m_Device;
};
}  // namespace

struct SdlAudioBackend::Sound {
    std::weak_ptr<const AudioClip> clip;
    // The clip converted to the output's format, when it was not in it already.
    std::vector<std::int16_t> pcm;
    // Set for a streamed clip: each play reads a reader of its own.
    std::shared_ptr<const AudioStream> stream;
    // Points into pcm, or into the clip's own 16-bit samples when they are in the output's
    // format (null for a stream). The clip outlives every play of it: a channel only plays it
    // for a voice that holds the clip, and is halted before the voice lets go.
    const std::int16_t* data = nullptr;
    std::size_t frames = 0;  // 0: nothing to play
    int channels = 0;        // samples per frame of data: mono or the output's count
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::function<double()> pClock, int pFrequency,
                                                       std::string* pError) {
    auto fail = [&](std::string pWhy) -> std::unique_ptr<SdlAudioBackend> {
        if (pError) *pError = std::move(pWhy);
        return nullptr;
    };
    if (pFrequency < 8000 || pFrequency > 192000) pFrequency = 44100;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("SDL audio: ") + SDL_GetError());
    // The mix always runs at the asked rate in 16-bit stereo; SDL converts it for a device that
    // differs, so clips at that rate never need resampling up front.
    auto mixer = std::make_unique<AudioMixer>(kOutputChannels, std::size_t(kMixBufferFrames));
    SDL_AudioSpec want{};
    want.freq = pFrequency;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(kOutputChannels);
    want.samples = Uint16(kMixBufferFrames);
    want.callback = MixInto;
    want.userdata = mixer.get();
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::string why = std::string("audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    SDL_PauseAudioDevice(device, 0);  // the callback runs from now on, silent until a play
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(pClock), std::move(mixer), device, pFrequency));
}

SdlAudioBackend::SdlAudioBackend(std::function<double()> pClock, std::unique_ptr<AudioMixer> pMixer,
                                 std::uint32_t pDevice, int pFrequency)
    : m_Clock(std::move(pClock)),
      m_Mixer(std::move(pMixer)),
      m_Device(pDevice),
      m_Frequency(pFrequency),
      m_OutputChannels(m_Mixer->outputChannels()),
      m_ChannelStarts(kMaxChannels) {}

SdlAudioBackend::~SdlAudioBackend() {
    // Closing waits for the callback to return and calls it no more; only then may the samples
    // and readers it plays from go.
    SDL_CloseAudioDevice(m_Device);
    m_Voices.clear();
    m_Sounds.clear();
    m_Mixer.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::int16_t> SdlAudioBackend::ConvertClip(const AudioClip& pClip, int pFrequency, int pChannels) {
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

double SdlAudioBackend::Now() const { return m_Clock ? m_Clock() : Time::unscaledTime(); }

SdlAudioBackend::Voice* SdlAudioBackend::Find(AudioVoice pVoice) {
    auto it = m_Voices.find(pVoice);
    if (it != m_Voices.end()) return &it->second;
    Log::Warning("audio: no voice " + std::to_string(pVoice));
    return nullptr;
}

const SdlAudioBackend::Voice* SdlAudioBackend::Find(AudioVoice pVoice) const {
    auto it = m_Voices.find(pVoice);
    return it == m_Voices.end() ? nullptr : &it->second;
}

bool SdlAudioBackend::Running(const Voice& pVoice) const {
    return pVoice.state == State::Playing && !m_MasterPaused;
}

double SdlAudioBackend::Elapsed(const Voice& pVoice) const {
    double elapsed = pVoice.elapsed + (Running(pVoice) ? std::max(0.0, Now() - pVoice.since) : 0.0);
    return pVoice.awaiting ? std::min(elapsed, pVoice.delay) : elapsed;
}

bool SdlAudioBackend::ChannelDone(const Voice& pVoice) const {
    if (pVoice.channel < 0) return true;
    return std::int32_t(m_Mixer->Ends(pVoice.channel) - pVoice.ticket) >= 0;
}

bool SdlAudioBackend::Ended(const Voice& pVoice) const {
    if (pVoice.loop) return false;
    if (pVoice.channel >= 0) return ChannelDone(pVoice);
    if (!pVoice.started) return false;  // still waiting out its delay
    double length = pVoice.clip ? pVoice.clip->length() : 0.0;
    return Elapsed(pVoice) >= pVoice.delay + length;
}

SdlAudioBackend::Sound* SdlAudioBackend::SoundFor(const std::shared_ptr<const AudioClip>& pClip) {
    if (pClip->pending()) return nullptr;  // nothing to convert yet; asked again on arrival
    auto& slot = m_Sounds[pClip.get()];
    if (slot && !slot->clip.expired()) return slot->frames > 0 ? slot.get() : nullptr;
    slot = std::make_unique<Sound>();
    slot->clip = pClip;
    if (!pClip->hasSamples()) {
        Log::Info("audio: clip " + pClip->name() + " has no samples; it plays silently");
        return nullptr;
    }
    if (pClip->stream() && PlaysStreams(pClip->channels(), pClip->frequency())) {
        slot->stream = pClip->stream();
        slot->frames = pClip->frameCount();
        slot->channels = m_OutputChannels;
    } else if (!pClip->pcm16().empty() && PlaysPcm16(pClip->channels(), pClip->frequency())) {
        slot->data = pClip->pcm16().data();
        slot->channels = pClip->channels();
        slot->frames = pClip->pcm16().size() / std::size_t(slot->channels);
    } else {
        // A mono clip stays mono (the mixer hears it on both sides): half the samples to keep.
        slot->channels = pClip->channels() == 1 ? 1 : m_OutputChannels;
        slot->pcm = ConvertClip(*pClip, m_Frequency, slot->channels);
        slot->data = slot->pcm.data();
        slot->frames = slot->pcm.size() / std::size_t(slot->channels);
    }
    if (slot->frames == 0) {
        Log::Warning("audio: clip " + pClip->name() + " can't be converted for the mixer (" + SDL_GetError() +
                     "); it plays silently");
        return nullptr;
    }
    return slot.get();
}

int SdlAudioBackend::AcquireChannel() {
    if (m_FreeChannels.empty() && m_ChannelCount < kMaxChannels) {
        int want = std::min(kMaxChannels, std::max(kFirstChannels, m_ChannelCount * 2));
        int got = 0;
        {
            DeviceLock lock(m_Device);
            got = m_Mixer->AllocateChannels(want);
        }
        for (int c = got - 1; c >= m_ChannelCount; --c) m_FreeChannels.push_back(c);
        m_ChannelCount = std::max(m_ChannelCount, got);
    }
    if (m_FreeChannels.empty()) return -1;
    int channel = m_FreeChannels.back();
    m_FreeChannels.pop_back();
    return channel;
}

void SdlAudioBackend::ApplyVolume(const Voice& pVoice) const {
    if (pVoice.channel < 0) return;
    DeviceLock lock(m_Device);
    m_Mixer->SetVolume(pVoice.channel, Clamp01(pVoice.volume * m_MasterVolume));
}

void SdlAudioBackend::StartChannel(Voice& pVoice) {
    pVoice.started = true;
    if (!pVoice.sound) return;
    if (pVoice.channel < 0) {
        pVoice.channel = AcquireChannel();
        if (pVoice.channel < 0) {
            Log::Warning("audio: every mixer channel is in use; " + pVoice.clip->name() + " is not heard");
            return;
        }
    }
    // A streamed clip gets a reader of its own, made here rather than on the audio thread; a
    // single pass of it ends after the clip's length, a loop reads on.
    const Sound& sound = *pVoice.sound;
    std::unique_ptr<AudioStreamReader> reader = sound.stream ? sound.stream->Open() : nullptr;
    std::unique_ptr<AudioStreamReader> previous;
    {
        DeviceLock lock(m_Device);
        previous = m_Mixer->Halt(pVoice.channel);
        m_Mixer->SetVolume(pVoice.channel, Clamp01(pVoice.volume * m_MasterVolume));
        if (sound.stream)
            m_Mixer->PlayStream(pVoice.channel, std::move(reader), sound.frames, pVoice.loop);
        else
            m_Mixer->Play(pVoice.channel, sound.data, sound.frames, pVoice.loop, sound.channels);
        if (pVoice.state == State::Paused || m_MasterPaused) m_Mixer->SetPaused(pVoice.channel, true);
    }
    pVoice.ticket = ++m_ChannelStarts[std::size_t(pVoice.channel)];
}

void SdlAudioBackend::ReleaseChannel(Voice& pVoice) {
    if (pVoice.channel < 0) return;
    std::unique_ptr<AudioStreamReader> reader;  // freed after the lock is let go
    {
        DeviceLock lock(m_Device);
        reader = m_Mixer->Halt(pVoice.channel);
    }
    m_FreeChannels.push_back(pVoice.channel);
    pVoice.channel = -1;
}

void SdlAudioBackend::Settle(Voice& pVoice) {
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

AudioVoice SdlAudioBackend::CreateVoice() {
    AudioVoice id = m_Next++;
    m_Voices[id].since = Now();
    return id;
}

void SdlAudioBackend::DestroyVoice(AudioVoice pVoice) {
    auto it = m_Voices.find(pVoice);
    if (it == m_Voices.end()) return;
    ReleaseChannel(it->second);
    m_Voices.erase(it);
}

void SdlAudioBackend::Play(AudioVoice pVoice, std::shared_ptr<const AudioClip> pClip, bool pLoop,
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

void SdlAudioBackend::Stop(AudioVoice pVoice) {
    Voice* v = Find(pVoice);
    if (!v) return;
    ReleaseChannel(*v);
    v->state = State::Stopped;
    v->elapsed = 0;
    v->since = Now();
    v->started = false;
    v->awaiting = false;
}

void SdlAudioBackend::Pause(AudioVoice pVoice) {
    Voice* v = Find(pVoice);
    if (!v) return;
    Settle(*v);
    if (v->state != State::Playing) return;
    v->state = State::Paused;
    if (v->channel >= 0) {
        DeviceLock lock(m_Device);
        m_Mixer->SetPaused(v->channel, true);
    }
}

void SdlAudioBackend::Resume(AudioVoice pVoice) {
    Voice* v = Find(pVoice);
    if (!v) return;
    Settle(*v);
    if (v->state != State::Paused) return;
    v->state = State::Playing;
    if (v->channel >= 0 && !m_MasterPaused) {
        DeviceLock lock(m_Device);
        m_Mixer->SetPaused(v->channel, false);
    } else if (!v->started) {
        Settle(*v);  // a delay or a wait for samples that ended while paused: start now
    }
}

void SdlAudioBackend::SetLoop(AudioVoice pVoice, bool pLoop) {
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
    // The channel's play wraps, or ends, at the end of the pass it is in.
    if (v->channel >= 0 && !ChannelDone(*v)) {
        DeviceLock lock(m_Device);
        m_Mixer->SetLoop(v->channel, pLoop);
    }
    v->loop = pLoop;
}

void SdlAudioBackend::SetVolume(AudioVoice pVoice, float pVolume) {
    Voice* v = Find(pVoice);
    if (!v) return;
    v->volume = Clamp01(pVolume);
    ApplyVolume(*v);
}

bool SdlAudioBackend::IsPlaying(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    return v && v->state == State::Playing && !Ended(*v);
}

bool SdlAudioBackend::IsPaused(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    return v && v->state == State::Paused;
}

double SdlAudioBackend::Position(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    if (!v || v->state == State::Stopped || Ended(*v)) return 0;
    double intoClip = Elapsed(*v) - v->delay;
    if (intoClip <= 0) return 0;
    double length = v->clip ? v->clip->length() : 0.0;
    if (v->loop) return length > 0 ? std::fmod(intoClip, length) : 0.0;
    return std::min(intoClip, length);
}

int SdlAudioBackend::ChannelOf(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    return v ? v->channel : -1;
}

void SdlAudioBackend::SetMasterVolume(float pVolume) {
    m_MasterVolume = Clamp01(pVolume);
    DeviceLock lock(m_Device);  // one change for every channel
    for (auto& [id, v] : m_Voices) ApplyVolume(v);
}

SdlAudioBackend::ChannelState SdlAudioBackend::StateOf(int pChannel) const {
    DeviceLock lock(m_Device);
    AudioMixer::ChannelInfo info = m_Mixer->Info(pChannel);
    return {info.playing, info.paused, info.volume, info.data};
}

void SdlAudioBackend::SetMasterPaused(bool pPaused) {
    if (pPaused == m_MasterPaused) return;
    for (auto& [id, v] : m_Voices) Settle(v);
    m_MasterPaused = pPaused;
    DeviceLock lock(m_Device);
    for (auto& [id, v] : m_Voices) {
        if (v.channel < 0) continue;
        if (pPaused)
            m_Mixer->SetPaused(v.channel, true);
        else if (v.state == State::Playing)
            m_Mixer->SetPaused(v.channel, false);
    }
}

void SdlAudioBackend::SamplesArrived(const AudioClip& pClip) {
    for (auto& [id, v] : m_Voices) {
        if (!v.awaiting || v.clip.get() != &pClip) continue;
        Settle(v);  // the time held so far; the clock runs on from now
        v.awaiting = false;
        v.sound = SoundFor(v.clip);
        Settle(v);  // starts it now unless it is paused, stopped or still in its delay
    }
}

bool SdlAudioBackend::PlaysPcm16(int pChannels, int pFrequency) const {
    return (pChannels == m_OutputChannels || pChannels == 1) && pFrequency == m_Frequency;
}

bool SdlAudioBackend::PlaysStreams(int pChannels, int pFrequency) const {
    return pChannels == m_OutputChannels && pFrequency == m_Frequency;
}

void SdlAudioBackend::Update() {
    for (auto& [id, v] : m_Voices) Settle(v);
    std::erase_if(m_Sounds, [](const auto& pEntry) { return pEntry.second->clip.expired(); });
}

}  // namespace engine
