#include "device/DeviceSimulator.h"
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
    // The player is a phone: the game runs on the simulator's SDK stand-ins.
    game.prepare = [](const engine::PlayerOptions& pOptions) {
        device::DeviceSimulator::Install(pOptions.deviceProfile);
    };
    game.setup = [] {
        device::DeviceSimulator::Start();
        return SetUpGame();
    };
    game.shutdown = [] { device::DeviceSimulator::Shutdown(); };
    return engine::Runner::Run(argc, argv, game);
}
