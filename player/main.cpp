#include "app/ZelServiceObject.h"
#include "data/GameData.h"
#include "data/GameUnlockTemplates.h"
#include "engine/Runner.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlWindowBackend.h"
#include "game/GameIcons.h"
#include "game/GameResources.h"
#include "game/GameResultTemplates.h"
#include "game/GameScene.h"
#include "game/GameSnapshot.h"
#include "media/GameSoundBank.h"
#include "ui/ZelPopupTemplates.h"
#include "ui/ZelWidgetTemplates.h"

int main(int argc, char** argv) {
    engine::Runner::Game game;
    game.makeWindow = [](const engine::PlayerOptions& pOptions) {
        auto window = engine::MakeSdlWindowBackend(pOptions);
        // Sound plays only with a window; headless runs keep the null backend.
        if (window) engine::InstallSdlAudio();
        return window;
    };
    game.setup = [] {
        GameData::Instance().InitGame();
        RegisterGameResources();
        RegisterGameIcons();
        GameSoundBank::Register();
        RegisterWidgetTemplates();
        RegisterPopupTemplates();
        RegisterUnlockTemplates();
        RegisterResultTemplates();
        RegisterGameScene();
        GameSnapshot::Register();
        CreateServiceObject();
        // Until a start-up flow exists the player opens straight on the game scene.
        return GameSceneIndex;
    };
    return engine::Runner::Run(argc, argv, game);
}
