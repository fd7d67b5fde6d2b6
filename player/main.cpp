#include "device/AnalyticsClient.h"
#include "engine/audio/sdl/SdlAudio.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/player/Runner.h"
#include "game/GameSetup.h"

int main(int argc, char** argv) {
    engine::Runner::Game game;
    game.makeWindow = [](const engine::PlayerOptions& pOptions) {
        auto window = engine::MakeSdlWindowBackend(pOptions);
        // Sound plays only with a window; headless runs keep the null backend.
        if (window) engine::InstallSdlAudio();
        return window;
    };
    game.setup = [] {
        AnalyticsClient::Register();
        return SetUpGame();
    };
    return engine::Runner::Run(argc, argv, game);
}
