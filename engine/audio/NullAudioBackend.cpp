/*
 * Tracks playback by arithmetic on a clock, without producing sound. Each voice banks its running
 * time together with the clock reading at which it was banked, and queries add the time since then
 * without storing it. Whatever changes how that time counts, such as a pause or a loop switch,
 * calls Settle first, while Play and Stop simply restart the count. The delay is part of the
 * running time, so the place in the clip is elapsed minus delay.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
double LengthOf(const std::shared_ptr<const AudioClip>& pClip) { return pClip ? pClip->length() : 0.0; }
}  // namespace

NullAudioBackend::NullAudioBackend(std::function<double()> pClock) : m_Clock(std::move(pClock)) {}

double NullAudioBackend::Now() const { return m_Clock ? m_Clock() : Time::unscaledTime(); }

NullAudioBackend::Voice* NullAudioBackend::Find(AudioVoice pVoice) {
    auto it = m_Voices.find(pVoice);
    if (it != m_Voices.end()) return &it->second;
    Log::Warning("audio: no voice " + std::to_string(pVoice));
    return nullptr;
}

// Queries use this overload, so an unknown voice yields a default without the warning that changes
// log.
const NullAudioBackend::Voice* NullAudioBackend::Find(AudioVoice pVoice) const {
    auto it = m_Voices.find(pVoice);
    return it == m_Voices.end() ? nullptr : &it->second;
}

bool NullAudioBackend::Running(const Voice& pVoice) const {
    return pVoice.state == State::Playing && !m_MasterPaused;
}

double NullAudioBackend::Elapsed(const Voice& pVoice) const {
    double elapsed = pVoice.elapsed + (Running(pVoice) ? std::max(0.0, Now() - pVoice.since) : 0.0);
    // With a delay of 0.5 and samples arriving after 2 seconds, this holds at 0.5, so the clip
    // still begins at its start.
    return pVoice.awaiting ? std::min(elapsed, pVoice.delay) : elapsed;
}

bool NullAudioBackend::Ended(const Voice& pVoice) const {
    if (pVoice.loop || pVoice.awaiting) return false;
    return Elapsed(pVoice) >= pVoice.delay + LengthOf(pVoice.clip);
}

void NullAudioBackend::Settle(Voice& pVoice) {
    // Elapsed reads the old since, so it must run before since moves or the interval between them
    // is lost.
    pVoice.elapsed = Elapsed(pVoice);
    pVoice.since = Now();
    if (pVoice.state != State::Stopped && Ended(pVoice)) {
        pVoice.state = State::Stopped;
        pVoice.elapsed = 0;
    }
}

AudioVoice NullAudioBackend::CreateVoice() {
    // Ids count up from 1, which leaves 0 free to mean no voice.
    AudioVoice id = m_Next++;
    m_Voices[id].since = Now();
    return id;
}

void NullAudioBackend::DestroyVoice(AudioVoice pVoice) { m_Voices.erase(pVoice); }

void NullAudioBackend::Play(AudioVoice pVoice, std::shared_ptr<const AudioClip> pClip, bool pLoop,
                            double pDelaySeconds) {
    Voice* v = Find(pVoice);
    if (!v) return;
    v->clip = std::move(pClip);
    v->loop = pLoop;
    // A negative or non-finite delay counts as none.
    v->delay = std::isfinite(pDelaySeconds) ? std::max(0.0, pDelaySeconds) : 0.0;
    v->elapsed = 0;
    v->since = Now();
    v->state = v->clip ? State::Playing : State::Stopped;
    v->awaiting = v->clip && v->clip->pending();
}

void NullAudioBackend::Stop(AudioVoice pVoice) {
    if (Voice* v = Find(pVoice)) {
        v->state = State::Stopped;
        v->elapsed = 0;
        v->since = Now();
        v->awaiting = false;
    }
}

void NullAudioBackend::Pause(AudioVoice pVoice) {
    Voice* v = Find(pVoice);
    if (!v) return;
    // Banks the time while the voice still counts as running; one that has already finished
    // becomes stopped here and is not paused.
    Settle(*v);
    if (v->state == State::Playing) v->state = State::Paused;
}

void NullAudioBackend::Resume(AudioVoice pVoice) {
    Voice* v = Find(pVoice);
    if (!v) return;
    // Moves since up to now, so the time spent paused is not counted.
    Settle(*v);
    if (v->state == State::Paused) v->state = State::Playing;
}

void NullAudioBackend::SetLoop(AudioVoice pVoice, bool pLoop) {
    Voice* v = Find(pVoice);
    if (!v) return;
    // Settled under the old loop flag, so a single pass that is already over stops instead of
    // being revived by looping.
    Settle(*v);
    double length = LengthOf(v->clip);
    if (v->state != State::Stopped && v->loop && !pLoop && length > 0) {
        // Keep the place within the current pass, so playback ends when that pass does.
        double intoClip = v->elapsed - v->delay;
        // With delay 1, length 2 and elapsed 6, intoClip is 5 and elapsed becomes 2, leaving one
        // second to play.
        if (intoClip > length) v->elapsed = v->delay + std::fmod(intoClip, length);
    }
    v->loop = pLoop;
}

void NullAudioBackend::SetVolume(AudioVoice pVoice, float pVolume) {
    if (Voice* v = Find(pVoice)) v->volume = std::isfinite(pVolume) ? std::clamp(pVolume, 0.0f, 1.0f) : 0.0f;
}

bool NullAudioBackend::IsPlaying(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    // A finished voice keeps its Playing state until something settles it, hence the Ended check.
    return v && v->state == State::Playing && !Ended(*v);
}

bool NullAudioBackend::IsPaused(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    return v && v->state == State::Paused;
}

double NullAudioBackend::Position(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    if (!v || v->state == State::Stopped || Ended(*v)) return 0;
    double intoClip = Elapsed(*v) - v->delay;
    if (intoClip <= 0) return 0;
    double length = LengthOf(v->clip);
    // The length check keeps fmod from dividing by zero, which would give NaN.
    if (v->loop) return length > 0 ? std::fmod(intoClip, length) : 0.0;
    return std::min(intoClip, length);
}

void NullAudioBackend::SetMasterVolume(float pVolume) {
    m_MasterVolume = std::isfinite(pVolume) ? std::clamp(pVolume, 0.0f, 1.0f) : 0.0f;
}

void NullAudioBackend::SetMasterPaused(bool pPaused) {
    if (pPaused == m_MasterPaused) return;
    // Must precede the flag change, because Running reads the flag to decide whether time counts.
    for (auto& [id, v] : m_Voices) Settle(v);
    m_MasterPaused = pPaused;
}

void NullAudioBackend::SamplesArrived(const AudioClip& pClip) {
    for (auto& [id, v] : m_Voices) {
        if (!v.awaiting || v.clip.get() != &pClip) continue;
        // Clearing awaiting first would lift the cap at the delay and count the wait as playback.
        Settle(v);  // the time held so far, then the clock runs from now
        v.awaiting = false;
    }
}

float NullAudioBackend::Loudness(AudioVoice pVoice) const {
    const Voice* v = Find(pVoice);
    return v ? v->volume * m_MasterVolume : 0.0f;
}

}  // namespace engine
