// Automation scripts against the live game scene (headless): each input is a script, run for at
// most a few dozen frames on the scene the earlier inputs left. The game scene is loaded at once,
// past the start scene (which waits on the phone's consent and timers), so taps reach the board,
// its buttons and popups. Scripts that would write files
// (dump, screenshot) are skipped so the fuzzer never writes where an input says.
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/player/Automation.h"
#include "engine/player/EngineSystems.h"
#include "fuzz/FuzzSupport.h"
#include "app/ZelServiceObject.h"
#include "game/GameScene.h"
#include "game/GameSetup.h"

namespace {
constexpr int kFramesPerScript = 40;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool ready = [] {
        fuzz::QuietLog();
        engine::Files::SetPersistentDataPath(fuzz::ScratchFolder());
        engine::InstallEngineSystems();
        SetUpGame();
        CreateServiceObject();
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        engine::World::Get().Frame(1.0f / 60.0f);
        return true;
    }();
    (void)ready;
    const std::string script(fuzz::Text(pData, pSize));
    if (script.find("dump") != std::string::npos || script.find("screenshot") != std::string::npos) return 0;

    engine::Automation automation;
    std::string error;
    if (!automation.LoadText(script, error)) return 0;
    for (int frame = 0; frame < kFramesPerScript && !automation.Finished() && !automation.Failed(); ++frame) {
        automation.BeforeFrame();
        if (automation.Failed()) break;
        engine::World::Get().Frame(1.0f / 60.0f);
        engine::Input::EndFrame();
        automation.AfterFrame();
    }
    engine::Application::ClearQuitRequest();
    return 0;
}
