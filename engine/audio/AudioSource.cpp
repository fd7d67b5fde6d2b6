/*
 * Keeps a source's settings itself and creates a backend voice only when the first play needs one.
 * Each call to the backend is guarded by HasVoice, so a handle from a replaced backend is ignored
 * and the next play gets a new one. Play on awake is only queued in OnEnable and settled later by
 * SettlePlayOnAwake, unless another call has cleared the flag by then.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void AudioSource::OnEnable() {
    Audio::EnsureInstalled();
    if (m_PlayOnAwake) {
        m_AwakePending = true;
        Audio::QueuePlayOnAwake(this);
    }
}

void AudioSource::OnDisable() {
    m_AwakePending = false;
    // The voice is stopped but kept, so enabling the source again can reuse it.
    if (HasVoice()) Audio::backend().Stop(m_Voice);
}

void AudioSource::OnDestroy() {
    if (HasVoice()) Audio::backend().DestroyVoice(m_Voice);
    m_Voice = 0;
}

void AudioSource::SettlePlayOnAwake() {
    if (!m_AwakePending) return;
    m_AwakePending = false;
    if (m_PlayOnAwake && m_Clip && isActiveAndEnabled()) StartPlaying(0);
}

// The generation matters because a new backend may give out the same number for a different voice.
bool AudioSource::HasVoice() const { return m_Voice != 0 && m_Generation == Audio::backendGeneration(); }

AudioVoice AudioSource::Voice() {
    if (HasVoice()) return m_Voice;
    m_Voice = Audio::backend().CreateVoice();
    m_Generation = Audio::backendGeneration();
    if (m_Voice == 0) {
        Log::Warning("AudioSource on " + name() + ": the audio backend has no voice left");
        return 0;
    }
    // Volume and mute may have been set before the voice existed, when PushVolume did nothing.
    PushVolume();
    return m_Voice;
}

void AudioSource::PushVolume() {
    if (HasVoice()) Audio::backend().SetVolume(m_Voice, m_Mute ? 0.0f : m_Volume);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> pClip) {
    // Setting the same clip again leaves it playing.
    if (pClip == m_Clip) return;
    if (HasVoice()) Audio::backend().Stop(m_Voice);
    m_Clip = std::move(pClip);
}

void AudioSource::SetLoop(bool pLoop) {
    m_Loop = pLoop;
    if (HasVoice()) Audio::backend().SetLoop(m_Voice, pLoop);
}

void AudioSource::SetVolume(float pVolume) {
    m_Volume = std::isfinite(pVolume) ? std::clamp(pVolume, 0.0f, 1.0f) : 0.0f;
    PushVolume();
}

void AudioSource::SetMute(bool pMute) {
    m_Mute = pMute;
    PushVolume();
}

void AudioSource::StartPlaying(double pDelaySeconds) {
    // Cleared before the checks, so even a play that fails cancels the queued one.
    m_AwakePending = false;
    if (!m_Clip) {
        Log::Warning("AudioSource on " + name() + ": no clip to play");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on " + name() + ": can't play while disabled or inactive");
        return;
    }
    if (AudioVoice v = Voice()) Audio::backend().Play(v, m_Clip, m_Loop, pDelaySeconds);
}

void AudioSource::Play() { StartPlaying(0); }

void AudioSource::PlayDelayed(float pDelaySeconds) {
    // A negative delay becomes 0, as do NaN and infinity.
    StartPlaying(std::isfinite(pDelaySeconds) ? std::max(0.0f, pDelaySeconds) : 0.0f);
}

void AudioSource::Stop() {
    m_AwakePending = false;
    if (HasVoice()) Audio::backend().Stop(m_Voice);
}

void AudioSource::Pause() {
    m_AwakePending = false;
    if (HasVoice()) Audio::backend().Pause(m_Voice);
}

void AudioSource::UnPause() {
    if (HasVoice()) Audio::backend().Resume(m_Voice);
}

bool AudioSource::isPlaying() const { return HasVoice() && Audio::backend().IsPlaying(m_Voice); }

float AudioSource::time() const { return HasVoice() ? float(Audio::backend().Position(m_Voice)) : 0.0f; }

}  // namespace engine
