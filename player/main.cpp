#include "engine/Runner.h"
#include "engine/World.h"

int main(int argc, char** argv) {
    engine::Runner::Game game;
    game.setup = [] {
        engine::World::Get().RegisterScene(0, [] {});
        return 0;
    };
    return engine::Runner::Run(argc, argv, game);
}
