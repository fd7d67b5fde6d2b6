/*
 * Reports how far the boot has come as a small JSON object. Register installs Build as a callback,
 * not a finished value, and Build reads static state of the boot classes.
 */
#include "app/GameBootSnapshot.h"

#include "app/GameInitSceneManager.h"
#include "app/ZelMainController.h"
#include "data/GlobalSettingData.h"
#include "engine/core/World.h"
#include "engine/player/StateSnapshot.h"
#include "game/GameScene.h"

nlohmann::json GameBootSnapshot::Build() {
    const char* phase = "loading";
    // The active scene is tested first because Phase stays at Loading after the boot routine has
    // loaded the game scene.
    if (engine::World::Get().ActiveScene() == GameSceneIndex) {
        phase = "game";
    } else {
        switch (GameInitSceneManager::Phase) {
            case BootPhase::Consent:
                phase = "consent";
                break;
            case BootPhase::Permissions:
                phase = "permissions";
                break;
            case BootPhase::Splash:
                phase = "splash";
                break;
            case BootPhase::Login:
                phase = "login";
                break;
            case BootPhase::Loading:
                phase = "loading";
                break;
        }
    }
    const std::string& channel = ZelMainController::BootChanelId;
    // The channel is a static string that is readable even without a controller, so the Instance
    // test decides between its text and null.
    return {{"phase", phase},
            {"platform", ExtensionMethods::EnumName(GlobalSettingData::Instance().CurPlatformType())},
            {"channel", ZelMainController::Instance ? nlohmann::json(channel) : nlohmann::json()}};
}

void GameBootSnapshot::Register() {
    engine::StateSnapshot::SetProvider("boot", [] { return Build(); });
}
