// What the level select costs: the frame that opens it (200 items built, laid out and drawn)
// and the frames while its list scrolls, in a window on this machine's GL (software GL under
// Xvfb) when a display answers, headless otherwise. Prints medians, 95th percentiles and
// maxima of wall time and of the whole process's CPU time per frame, against the 16.7 ms of a
// 60 Hz frame.
//
//   level_select_bench [--headless]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlayerOptions.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/player/EngineSystems.h"
#include "game/GameSetup.h"
#include "game/GameStartPopItem.h"
#include "game/GameStartPopup.h"
#include "ui/ZelDialogManager.h"

namespace {

// Sums the CPU time of all threads of the process, so it can exceed the wall time of a frame. For
// example, 2 s and 500,000,000 ns give 2500 ms.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Sample {
    double wall = 0, cpu = 0;
};

// Needs at least one sample, because the index is computed from size() - 1. Wall and CPU figures
// are sorted separately, so the two medians may come from different frames.
void Print(const char* pWhat, std::vector<Sample> pSamples) {
    auto figure = [&](auto pField, double pQuantile) {
        std::vector<double> v;
        for (const Sample& s : pSamples) v.push_back(pField(s));
        std::sort(v.begin(), v.end());
        // Takes an existing sample by truncating the index, without interpolation: of 60 samples
        // the median is index 29 (29.5), the 95th percentile index 56 (56.05) and the maximum
        // index 59.
        return v[std::size_t(double(v.size() - 1) * pQuantile)];
    };
    auto wall = [](const Sample& s) { return s.wall; };
    auto cpu = [](const Sample& s) { return s.cpu; };
    std::printf("%-34s %4zu frames  wall ms: median %6.2f  p95 %6.2f  max %6.2f   process CPU ms: median %6.2f  p95 %6.2f  max %6.2f\n",
                pWhat, pSamples.size(), figure(wall, 0.5), figure(wall, 0.95), figure(wall, 1.0), figure(cpu, 0.5),
                figure(cpu, 0.95), figure(cpu, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = !std::getenv("DISPLAY");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0) headless = true;

    const std::string data = (std::filesystem::temp_directory_path() / "ballsort-level-select-bench").string();
    // Clears what an earlier run may have left, so that each run starts from the same state. The
    // folder has to be set and created before Prefs opens in it.
    std::filesystem::remove_all(data);
    engine::Files::SetPersistentDataPath(data);
    engine::Files::EnsureFolder(data);
    engine::Prefs::Open(data);
    GameData::Instance().SetCurLevel(1);
    // The list's size is one past its last index, so the stored step lies beyond every listed one.
    GameData::Instance().SetCurFtueStep(int(GameData::Instance().FtueStepList.size()));
    engine::Application::SetPlatform(engine::RuntimePlatform::DesktopPlayer);

    std::unique_ptr<engine::PlatformBackend> platform;
    engine::PlayerOptions options;
    options.windowWidth = 540;
    options.windowHeight = 960;
    if (!headless) {
        platform = engine::MakeSdlWindowBackend(options);
        if (!platform->Init(options)) {
            std::printf("no window could open; measuring headless\n");
            // From here on a null platform means headless: the frame loop, the printed mode and
            // the shutdown all test this pointer.
            platform.reset();
        }
    }
    engine::InstallEngineSystems();
    engine::World::Get().LoadSceneNow(SetUpGame());

    // Runs and times one complete frame. pBefore runs inside the timed span, so work such as
    // creating the dialog counts towards the frame that does it. Presenting is included too, so
    // wall time contains any wait there, while CPU time shows the work alone.
    auto frame = [&](const std::function<void()>& pBefore) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuMs();
        if (platform) platform->PumpEvents();
        if (pBefore) pBefore();
        engine::World::Get().Frame(1.0f / 60.0f);
        if (platform) platform->Present();
        engine::Input::EndFrame();
        return Sample{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
                      ProcessCpuMs() - c0};
    };
    // These 60 frames are discarded, so that start-up work does not distort the reference figures
    // taken next.
    for (int i = 0; i < 60; ++i) frame({});
    std::vector<Sample> idle;
    for (int i = 0; i < 60; ++i) idle.push_back(frame({}));

    std::vector<Sample> opening, resting, scrolling;
    // All 15 rounds contribute an opening sample, but only the first two record resting and
    // scrolling frames, which gives 15, 20 and 600 samples.
    for (int round = 0; round < 15; ++round) {
        opening.push_back(frame([] { ZelDialogManager::Instance->CreateNewDialog(GameStartPopup::TemplatePath, false, true); }));
        for (int i = 0; i < 30; ++i) {
            Sample s = frame({});
            // The first 20 frames after opening are left out, so that only the settled popup
            // counts as at rest.
            if (round < 2 && i >= 20) resting.push_back(s);
        }
        engine::GameObject* root = engine::GameObject::Find(GameStartPopup::TemplatePath);
        auto* popup = root ? root->GetComponent<GameStartPopup>() : nullptr;
        if (!popup) {
            std::printf("the level select did not open\n");
            return 1;
        }
        // A steady fling down the list and back: 40 UI units a frame.
        engine::RectTransform* content = popup->GridParent->gameObject()->rectTransform();
        // The furthest offset used for scrolling, held at 0 when the content is shorter than 880:
        // a height of 2000 gives 1120.
        const float most = std::max(0.0f, content->sizeDelta().y - 880.0f);
        if (round < 2)
            for (int i = 0; i < 300; ++i) {
                // Each pass takes 150 frames: i = 75 is halfway down, i = 150 starts at the far
                // end, and i = 225 is halfway back.
                const float phase = float(i % 150) / 150.0f;
                const float y = (i / 150) % 2 == 0 ? phase * most : (1 - phase) * most;
                scrolling.push_back(frame([&] { content->SetAnchoredPosition({0, y}); }));
            }
        engine::Object::Destroy(root);
        // Untimed frames let the destroyed popup go before the next round opens another and looks
        // it up by the same name.
        for (int i = 0; i < 5; ++i) frame({});
    }
    // The settings screen, a popup of the same make without a list, for reference.
    std::vector<Sample> settings;
    ZelDialogManager::Instance->CreateNewDialog("GameSettingPopup", false, true);
    for (int i = 0; i < 60; ++i) {
        Sample s = frame({});
        // Keeps the last 30 of 60 frames, leaving out the opening and settling of the popup.
        if (i >= 30) settings.push_back(s);
    }
    engine::Object::Destroy(engine::GameObject::Find("GameSettingPopup"));
    for (int i = 0; i < 5; ++i) frame({});

    // Opens the list once more only to count, outside all timing. Every child of the grid is an
    // item, and each one whose face is active adds 1 to drawn.
    int drawn = 0, items = 0;
    ZelDialogManager::Instance->CreateNewDialog(GameStartPopup::TemplatePath, false, true);
    for (int i = 0; i < 30; ++i) frame({});
    if (auto* popup = engine::GameObject::Find(GameStartPopup::TemplatePath)->GetComponent<GameStartPopup>())
        for (int i = 0; i < popup->GridParent->childCount(); ++i, ++items)
            drawn += popup->GridParent->GetChild(i)->gameObject()->GetComponent<GameStartPopItem>()->Face()->activeSelf();

    std::printf("level select, %s, 540x960; %d items, %d drawn at a time\n", platform ? "window" : "headless", items,
                drawn);
    Print("main screen, level 1 (reference)", idle);
    Print("the frame that opens it", opening);
    Print("open, at rest", resting);
    Print("scrolling, 40 units a frame", scrolling);
    Print("settings screen open (reference)", settings);
    // The quit broadcast comes first, while the world and the window still exist. Prefs is closed
    // before its folder is deleted, so that nothing is still open there.
    engine::World::Get().BroadcastApplicationQuit();
    if (platform) platform->Shutdown();
    engine::World::Get().Reset();
    engine::Prefs::Close();
    std::filesystem::remove_all(data);
    return 0;
}
