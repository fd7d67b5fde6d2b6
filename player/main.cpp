#include "engine/audio/sdl/SdlAudio.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/player/Runner.h"
#include "game/GameSetup.h"

int main(int argc, char** argv) {
    engine::Runner::Game game;
    game.makeWindow = [](const engine::PlayerOptions& pOptions) { return engine::MakeSdlWindowBackend(pOptions); };
    // Sound plays only with a window, opened once the first frame is shown; headless runs keep
    // the null backend.
    game.openSound = [] { engine::InstallSdlAudioInBackground(); };
    game.setup = [] { return SetUpGame(); };
    return engine::Runner::Run(argc, argv, game);
}
