#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Runner.h"
#include "engine/World.h"
#include "engine/sdl/SdlWindowBackend.h"
#include "tools/renderdemo/DemoScene.h"

// The 3D drawing demo: the player's options (--window, --frames, --screenshot, --headless,
// --script ...) plus --water N (1..8) to pick the water look and --close for a near camera.
int main(int argc, char** argv) {
    renderdemo::DemoOptions demo;
    std::vector<const char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--water") == 0 && i + 1 < argc) {
            demo.water = std::atoi(argv[++i]);
            if (demo.water < 1 || demo.water > 8) demo.water = 1;
        } else if (std::strcmp(argv[i], "--close") == 0) {
            demo.closeUp = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    engine::Runner::Game game;
    game.setup = [demo] {
        engine::World::Get().RegisterScene(0, [demo] { renderdemo::BuildDemoScene(demo); });
        return 0;
    };
    game.makeWindow = engine::MakeSdlWindowBackend;
    return engine::Runner::Run(int(rest.size()), rest.data(), game);
}
