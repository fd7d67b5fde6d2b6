/*
 * Reports the running game's state as JSON under the "game" section of the engine's state
 * snapshot. Build reads the live singletons on each call and changes nothing. Stored progress,
 * popups and sound are reported in any scene; the board part is added only while a GameManager
 * exists.
 */
#include "game/GameSnapshot.h"

#include "data/GameData.h"
#include "data/GameSkinSnapshot.h"
#include "engine/player/StateSnapshot.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/EventSystem.h"
#include "game/GameManager.h"
#include "media/ZelSoundManager.h"
#include "ui/ZelDialogManager.h"
#include "ui/ZelPopupBase.h"

namespace {

// Whether the newest open popup is fully shown, takes close requests and UI input is on.
bool PopupAcceptsInput() {
    const ZelDialogManager* manager = ZelDialogManager::Instance;
    if (!manager) return false;
    const ZelPopupBase* newest = nullptr;
    // The list runs from oldest to newest, so the last entry still alive wins. Entries whose popup
    // is gone are skipped.
    for (const auto& entry : manager->existPopupList)
        if (const ZelPopupBase* popup = entry.Get()) newest = popup;
    const engine::EventSystem* events = engine::EventSystem::current();
    return newest && newest->handleBackEvent && events && events->isActiveAndEnabled();
}

// The sound layers: muted or not, and the clips their sources are playing now.
nlohmann::json SoundState() {
    const ZelSoundManager* sound = ZelSoundManager::Instance;
    // Becomes a JSON null, so a missing sound manager differs from one that plays nothing.
    if (!sound) return nullptr;
    auto playing = [](const std::vector<engine::Weak<engine::AudioSource>>& pList) {
        nlohmann::json clips = nlohmann::json::array();
        for (const auto& w : pList)
            if (const engine::AudioSource* source = w.Get(); source && source->isPlaying() && source->clip())
                clips.push_back(source->clip()->name());
        return clips;
    };
    return {{"music_muted", sound->IsSoundMuteByLayer(SoundLayer::Music)},
            {"effects_muted", sound->IsSoundMuteByLayer(SoundLayer::Main)},
            {"music_playing", playing(sound->allMusicLayerAudio)},
            {"effects_playing", playing(sound->allMainLayerAudio)}};
}

}  // namespace

nlohmann::json GameSnapshot::Build() {
    const GameData& data = GameData::Instance();
    nlohmann::json out = nlohmann::json::object();
    out["stored_level"] = data.CurLevel();
    out["coins"] = data.CurCoins();
    out["tutorial_step"] = data.CurFtueStep();
    out["popups"] = ZelDialogManager::Instance ? ZelDialogManager::Instance->TrackedTemplateNames()
                                               : std::vector<std::string>{};
    out["popup_accepts_input"] = PopupAcceptsInput();
    out["sound"] = SoundState();
    GameSkinSnapshot::AddTo(data, out);
    const GameManager* manager = GameManager::Instance;
    // Without a level controller the keys from "level" to "input_enabled" are absent, not null, so
    // readers must test for them.
    if (!manager) return out;
    out["level"] = manager->CurPlayLevel;
    out["steps"] = data.LevelPlayedStep;
    nlohmann::json board = nlohmann::json::array();
    for (const auto& container : manager->AllBallContainers) {
        nlohmann::json balls = nlohmann::json::array();
        // An empty slot still adds an empty array, which keeps positions equal to those in
        // AllBallContainers: two balls of type 1, an empty slot and one of type 2 give
        // [[1,1],[],[2]].
        if (container)
            for (const auto& ball : container->AllBalls) balls.push_back(ball.TypeIndex);
        board.push_back(std::move(balls));
    }
    out["board"] = std::move(board);
    const int selected = manager->SelectedIndex();
    // Index 0 is a valid selection, so only a negative index is reported as null.
    out["selected"] = selected >= 0 ? nlohmann::json(selected) : nlohmann::json(nullptr);
    out["input_enabled"] = manager->OperationStatus() && manager->enableOperation();
    return out;
}

void GameSnapshot::Register() { engine::StateSnapshot::SetProvider("game", [] { return Build(); }); }
