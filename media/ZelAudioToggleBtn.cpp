/*
 * Keeps a settings switch, the sound layer it governs and the button's look in step. The stored
 * switch in GameData is the source of truth: a click changes it first, then the layer's mute and
 * the look are derived from it.
 */
#include "media/ZelAudioToggleBtn.h"

#include "ads/ZelAnalysisManager.h"
#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "media/ZelSoundManager.h"

namespace {

// Inverts the stored switch of one layer and mutes that layer to match.
void Flip(SoundLayer pLayer) {
    GameData& data = GameData::Instance();
    bool on = false;
    if (pLayer == SoundLayer::Music) {
        data.SetEnableBgMusic(!data.EnableBgMusic());
        on = data.EnableBgMusic();
    } else {
        data.SetEnableEffectMusic(!data.EnableEffectMusic());
        on = data.EnableEffectMusic();
    }
    // Mute is the inverse of the switch. With no live manager only the stored value changes.
    if (ZelSoundManager* sound = ZelSoundManager::Instance) sound->MuteSoundByLayer(pLayer, !on);
}

}  // namespace

bool ZelAudioToggleBtn::SwitchOn(SoundLayer pLayer) {
    const GameData& data = GameData::Instance();
    return pLayer == SoundLayer::Main ? data.EnableEffectMusic() : data.EnableBgMusic();
}

void ZelAudioToggleBtn::Start() { ShowLook(SwitchOn(selfLayer)); }

void ZelAudioToggleBtn::ShowLook(bool pOn) {
    if (engine::GameObject* on = enableUi.Get()) on->SetActive(pOn);
    if (engine::GameObject* off = disableUi.Get()) off->SetActive(!pOn);
}

void ZelAudioToggleBtn::OnBtnClickEvent() {
    if (selfLayer == SoundLayer::All) {
        // Each switch is inverted separately: music on with effects off becomes music off with
        // effects on, and the look then follows music and shows off.
        Flip(SoundLayer::Music);
        Flip(SoundLayer::Main);
    } else {
        Flip(selfLayer);
    }
    ShowLook(SwitchOn(selfLayer));
    // The reported action is read back from the on look, so without that object it is "off".
    const engine::GameObject* on = enableUi.Get();
    const bool shownOn = on && on->activeSelf();
    engine::Log::Info(std::string("Setting_popup_sound: Action_") + (shownOn ? "on" : "off"));
    if (ZelAnalysisManager* analysis = ZelAnalysisManager::Instance)
        analysis->SendEventByDic("Setting_popup_sound", {{"Action", shownOn ? "on" : "off"}});
}
