#pragma once
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

// Plays one clip at a time on its object through the audio backend. With playOnAwake it
// starts by itself at the first frame step after being enabled, unless it was played,
// stopped or paused by then; disabling it stops it.
class AudioSource : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    const std::shared_ptr<AudioClip>& clip() const { return m_Clip; }
    // Sets the clip; a different clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> pClip);
    bool loop() const { return m_Loop; }
    void SetLoop(bool pLoop);
    // 0..1; kept while muted.
    float volume() const { return m_Volume; }
    void SetVolume(float pVolume);
    // Silences the source without stopping it.
    bool mute() const { return m_Mute; }
    void SetMute(bool pMute);
    bool playOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool pPlayOnAwake) { m_PlayOnAwake = pPlayOnAwake; }

    // Plays the clip from its start (restarting it when already playing).
    void Play();
    // Plays the clip from its start after pDelaySeconds; it counts as playing meanwhile.
    void PlayDelayed(float pDelaySeconds);
    void Stop();
    // Freezes playback where it is; isPlaying is false until UnPause.
    void Pause();
    void UnPause();
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;
    // The backend voice it plays on; 0 before its first play.
    AudioVoice voice() const { return HasVoice() ? m_Voice : 0; }

private:
    friend class Audio;
    void StartPlaying(double pDelaySeconds);
    void SettlePlayOnAwake();
    // The voice in the current backend, made on first use; 0 when there is none.
    AudioVoice Voice();
    bool HasVoice() const;
    void PushVolume();

    std::shared_ptr<AudioClip> m_Clip;
    bool m_Loop = false;
    float m_Volume = 1;
    bool m_Mute = false;
    bool m_PlayOnAwake = true;
    bool m_AwakePending = false;
    AudioVoice m_Voice = 0;
    unsigned m_Generation = 0;
};

}  // namespace engine
