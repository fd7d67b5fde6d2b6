/*
 * Start-up and clicks both pass the flag held in the game data to ShowLook, which turns one look
 * on and the other off.
 */
#include "media/GameShakeToogleBtn.h"

#include "ads/ZelAnalysisManager.h"
#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void GameShakeToogleBtn::Start() { ShowLook(gameData().EnableShake()); }

void GameShakeToogleBtn::ShowLook(bool pOn) {
    // A missing look is skipped, and the other still switches.
    if (engine::GameObject* on = enableUi.Get()) on->SetActive(pOn);
    if (engine::GameObject* off = disableUi.Get()) off->SetActive(!pOn);
}

void GameShakeToogleBtn::OnBtnClickEvent() {
    ZelCommButtonView::OnBtnClickEvent();
    engine::Log::Info("Setting_VibrateBtn_Clicked");
    if (ZelAnalysisManager* analysis = ZelAnalysisManager::Instance) analysis->SendEvent("Setting_VibrateBtn_Clicked");
    GameData& data = gameData();
    data.SetEnableShake(!data.EnableShake());
    // Read back after the write, so the look follows what the data holds.
    ShowLook(data.EnableShake());
}
