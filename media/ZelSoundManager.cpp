/*
 * Plays clips through audio source components and controls them in groups, one list of weak
 * references per layer. Each play loads the clip first, then finds or adds a source, applies the
 * layer's current mute flag and records the source in the layer's list. Layer-wide operations walk
 * that list and then raise an event, so other listeners can follow. The lists don't own the
 * sources, so each walk has to allow for entries that have gone null.
 */
#include "media/ZelSoundManager.h"

#include <algorithm>

#include "app/ZelEvents.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void ZelSoundManager::Awake() {
    // A second live manager removes itself and leaves the first one's lists untouched. An instance
    // already marked for destruction doesn't count, so a new manager can take over before the old
    // one is gone.
    if (Instance && Instance != this && !Instance->IsDestroyRequested()) {
        engine::Object::Destroy(this);
        return;
    }
    Instance = this;
    allMainLayerAudio.clear();
    allMusicLayerAudio.clear();
    if (!engine::AudioListener::current()) gameObject()->AddComponent<engine::AudioListener>();
}

void ZelSoundManager::OnDestroy() {
    // A duplicate that destroyed itself in Awake also ends here and must not clear the pointer to
    // the live manager.
    if (Instance == this) Instance = nullptr;
}

std::vector<engine::Weak<engine::AudioSource>>& ZelSoundManager::LayerList(SoundLayer pLayer) {
    return pLayer == SoundLayer::Music ? allMusicLayerAudio : allMainLayerAudio;
}

void ZelSoundManager::Register(SoundLayer pLayer, engine::AudioSource* pSource) {
    auto& list = LayerList(pLayer);
    // Reused sources come through here on every play, so the check keeps each one listed once per
    // layer.
    if (std::none_of(list.begin(), list.end(), [pSource](const auto& w) { return w.Get() == pSource; }))
        list.emplace_back(pSource);
}

void ZelSoundManager::PlaySound(const std::string& pSoundName, SoundLayer pSoundLayer, bool pIsLoop,
                                engine::GameObject* pTargetObj, float pVolume, float pDelayTime) {
    if (pSoundName.empty()) return;
    auto& list = LayerList(pSoundLayer);
    // Prune before the search below, which dereferences entries without a null check.
    std::erase_if(list, [](const auto& w) { return !w.Get() || !w.Get()->gameObject(); });
    engine::AudioSource* source = nullptr;
    for (const auto& w : list)
        if (!w.Get()->isPlaying()) {
            // An idle source stays on the object it was created on; pTargetObj matters only when a
            // new source is added.
            source = w.Get();
            break;
        }
    // Loading comes before any source is added, so a missing clip leaves no unused component
    // behind.
    auto clip = engine::Audio::LoadClip(pSoundName);
    if (!clip) return;
    if (!source) source = (pTargetObj ? pTargetObj : gameObject())->AddComponent<engine::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetClip(std::move(clip));
    source->SetLoop(pIsLoop);
    source->SetVolume(pVolume);
    if (pDelayTime > 0)
        source->PlayDelayed(pDelayTime);
    else
        source->Play();
    // Set on every play, since a reused source still carries the mute state of its earlier use.
    source->SetMute(IsSoundMuteByLayer(pSoundLayer));
    Register(pSoundLayer, source);
}

void ZelSoundManager::PlayOnTarget(engine::GameObject* pTarget, const std::string& pClipName, SoundLayer pSoundLayer,
                                   bool pLoop, float pVolume) {
    if (!pTarget) return;
    auto clip = engine::Audio::LoadClip(pClipName);
    if (!clip) {
        engine::Log::Error("PlayOnTarget Clip is null " + pClipName);
        return;
    }
    // The target's existing source is reused, so a new clip replaces the one it held.
    auto* source = pTarget->GetComponent<engine::AudioSource>();
    if (!source) {
        source = pTarget->AddComponent<engine::AudioSource>();
        source->SetPlayOnAwake(false);
    }
    source->SetMute(IsSoundMuteByLayer(pSoundLayer));
    source->SetLoop(pLoop);
    source->SetClip(std::move(clip));
    source->SetVolume(pVolume);
    source->Play();
    Register(pSoundLayer, source);
}

void ZelSoundManager::StopOnTarget(engine::GameObject* pTarget) {
    if (!pTarget) return;
    if (auto* source = pTarget->GetComponent<engine::AudioSource>()) source->Stop();
}

void ZelSoundManager::StopSoundByLayer(SoundLayer pLayer) {
    auto& list = LayerList(pLayer);
    // Entries of sources that are already gone stay, as a later PlaySound clears them.
    std::erase_if(list, [](const engine::Weak<engine::AudioSource>& w) {
        engine::AudioSource* source = w.Get();
        if (!source) return false;
        source->Stop();
        // Returning true after this drops the entry from the list, so the source can't be picked
        // for reuse.
        engine::Object::Destroy(source);
        return true;
    });
    // Raised even when the layer had no live source.
    ZelEvents::stopAudioEvent.Invoke(pLayer);
}

void ZelSoundManager::StopAll() {
    StopSoundByLayer(SoundLayer::Main);
    StopSoundByLayer(SoundLayer::Music);
}

void ZelSoundManager::MuteSoundByLayer(SoundLayer pLayer, bool pIsMute) {
    if (pLayer == SoundLayer::Music)
        isMuteMusicLayer = pIsMute;
    else if (pLayer == SoundLayer::Main)
        isMuteMainLayer = pIsMute;
    for (const auto& w : LayerList(pLayer))
        if (engine::AudioSource* source = w.Get()) source->SetMute(pIsMute);
    // Raised after the flag and the sources have changed, so a handler that queries the layer sees
    // the new state.
    ZelEvents::muteAudiEvent.Invoke(pLayer, pIsMute);
}

void ZelSoundManager::MuteSoundAll(bool pIsMute) {
    // Two calls rather than one with All, which would reach only the main list and set neither
    // flag. The event is therefore raised once per layer.
    MuteSoundByLayer(SoundLayer::Music, pIsMute);
    MuteSoundByLayer(SoundLayer::Main, pIsMute);
}

bool ZelSoundManager::IsSoundMuteByLayer(SoundLayer pLayer) const {
    return pLayer == SoundLayer::Music ? isMuteMusicLayer : isMuteMainLayer;
}

void ZelSoundManager::PauseSoundByLayer(SoundLayer pLayer, bool pIsPause) {
    if (pLayer == SoundLayer::Music)
        isPauseMusicLayer = pIsPause;
    else if (pLayer == SoundLayer::Main)
        isPauseMainLayer = pIsPause;
    for (const auto& w : LayerList(pLayer)) {
        engine::AudioSource* source = w.Get();
        if (!source) continue;
        if (pIsPause)
            source->Pause();
        else
            source->UnPause();
    }
    ZelEvents::pauseAudioEvent.Invoke(pLayer, pIsPause);
}

void ZelSoundManager::PauseSoundAll(bool pIsPause) {
    // Split by layer for the same reason as MuteSoundAll.
    PauseSoundByLayer(SoundLayer::Music, pIsPause);
    PauseSoundByLayer(SoundLayer::Main, pIsPause);
}

bool ZelSoundManager::IsSoundPauseByLayer(SoundLayer pLayer) const {
    return pLayer == SoundLayer::Music ? isPauseMusicLayer : isPauseMainLayer;
}
