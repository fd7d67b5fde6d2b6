#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "media/SoundLayer.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

// Plays sound clips from the packaged resources on two layers, the background music and the
// main layer of effects, and mutes, pauses or stops a whole layer. Sources are made on demand,
// reused once idle and remembered per layer; a layer's mute applies to sources started later.
// One live instance per scene, reached through Instance. Main thread only.
//
// For every operation taking a layer, Music selects the music list and flags and any other
// value the main list; the flags change only for Music and Main.
class ZelSoundManager : public engine::Component {
public:
    // The live manager; null until one wakes, cleared when it is destroyed.
    static inline ZelSoundManager* Instance = nullptr;

    // Sources of each layer, each listed once; entries of destroyed sources read as null.
    std::vector<engine::Weak<engine::AudioSource>> allMainLayerAudio;
    std::vector<engine::Weak<engine::AudioSource>> allMusicLayerAudio;
    bool isMuteMusicLayer = false;
    bool isMuteMainLayer = false;
    bool isPauseMusicLayer = false;
    bool isPauseMainLayer = false;

    // Plays the clip at pSoundName on an idle source of the layer, or on a new source on
    // pTargetObj (the manager's own object when null); after pDelayTime seconds when positive.
    // An empty name or a missing clip changes nothing.
    void PlaySound(const std::string& pSoundName, SoundLayer pSoundLayer, bool pIsLoop = false,
                   engine::GameObject* pTargetObj = nullptr, float pVolume = 1.0f, float pDelayTime = 0.0f);
    // Plays the clip on pTarget's own source (added when it has none); a missing clip is logged.
    void PlayOnTarget(engine::GameObject* pTarget, const std::string& pClipName, SoundLayer pSoundLayer, bool pLoop,
                      float pVolume);
    // Stops pTarget's source, if it has one.
    void StopOnTarget(engine::GameObject* pTarget);
    // Stops and removes every live source of the layer, then raises stopAudioEvent.
    void StopSoundByLayer(SoundLayer pLayer);
    void StopAll();
    // Sets the layer's mute on every live source and for sources started later, then raises
    // muteAudiEvent.
    void MuteSoundByLayer(SoundLayer pLayer, bool pIsMute);
    void MuteSoundAll(bool pIsMute);
    bool IsSoundMuteByLayer(SoundLayer pLayer) const;
    // Pauses or resumes every live source of the layer, then raises pauseAudioEvent.
    void PauseSoundByLayer(SoundLayer pLayer, bool pIsPause);
    void PauseSoundAll(bool pIsPause);
    bool IsSoundPauseByLayer(SoundLayer pLayer) const;

    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<engine::Weak<engine::AudioSource>>& LayerList(SoundLayer pLayer);
    void Register(SoundLayer pLayer, engine::AudioSource* pSource);
};
