/*
 * Records the vibrations the game asks for and can show them as a short flash at the screen's
 * edges. A call to SetVibrator through the Java bridge reaches Record, which stores the pattern
 * under a lock and, with the cue on, posts ShowCue to the main thread. Readers get a copy of the
 * list, so they hold no lock while using it.
 */
#include "device/GameVibratorPlugin.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Tweens.h"
#include "engine/java/JavaRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"

namespace {

struct State {
    std::mutex lock;
    std::vector<GameVibratorPlugin::Vibration> recorded;
};

State& Shared() {
    static State state;
    return state;
}

// Atomic because Record reads it outside the lock, on whichever thread the bridge call came from.
std::atomic<bool> g_ShowCue{false};

// The plug-in object handed to one caller.
struct PluginInstance {
    std::string caller;
};

constexpr const char* kCueName = "DeviceVibrationCue";
// Above everything the game draws, as the phone's own feedback would be.
constexpr int kCueSortingOrder = 30000;
// The shortest time the cue shows; longer vibrations extend it.
constexpr float kCueSeconds = 0.18f;

// Four thin translucent bars along the screen's edges, gone after kCueSeconds; a new buzz
// while one shows keeps the one on screen.
void ShowCue(float pMilliseconds) {
    if (engine::GameObject::Find(kCueName)) return;
    engine::GameObject* root = engine::GameObject::CreateUI(kCueName);
    root->AddComponent<engine::Canvas>()->SetSortingOrder(kCueSortingOrder);
    root->AddComponent<engine::CanvasScaler>();
    const engine::Color colour{1.0f, 1.0f, 1.0f, 0.55f};
    struct Edge {
        engine::Vector2 min, max;
    };
    constexpr float t = 0.012f;
    // Anchors are fractions of the parent, so each bar is 1.2% of the screen thick: 12 pixels on a
    // side of 1000.
    const Edge edges[] = {{{0, 1 - t}, {1, 1}}, {{0, 0}, {1, t}}, {{0, 0}, {t, 1}}, {{1 - t, 0}, {1, 1}}};
    for (const Edge& e : edges) {
        engine::GameObject* bar = engine::GameObject::CreateUI("Edge", root->transform());
        bar->rectTransform()->SetAnchors(e.min, e.max);
        bar->rectTransform()->SetOffsets({0, 0}, {0, 0});
        auto* image = bar->AddComponent<engine::Image>();
        image->SetColor(colour);
        // The bars lie above the game's own interface and must not take its touches.
        image->SetRaycastTarget(false);
    }
    // A 50 ms buzz still shows for 0.18 s, while one of 500 ms shows for 0.5 s.
    const float seconds = std::max(kCueSeconds, pMilliseconds / 1000.0f);
    engine::Tweens::DelayedCall(root, seconds, [root] { engine::Object::Destroy(root); });
}

void Record(const std::string& pCaller, std::vector<std::int64_t> pPattern, std::int32_t pRepeat) {
    // Android patterns alternate pause and buzz, starting with a pause, so the odd positions add
    // up to the vibrating time: {0, 200, 100, 300} gives 500 ms. Repeats are not counted. The sum
    // has to come before the pattern is moved into the record.
    float vibrating = 0;
    for (std::size_t i = 1; i < pPattern.size(); i += 2) vibrating += float(pPattern[i]);
    {
        State& state = Shared();
        std::lock_guard<std::mutex> guard(state.lock);
        state.recorded.push_back({pCaller, std::move(pPattern), pRepeat});
    }
    if (g_ShowCue) engine::MainThreadQueue::Post([vibrating] { ShowCue(vibrating); });
}

}  // namespace

void GameVibratorPlugin::Register() {
    using engine::JavaArgs;
    using engine::JavaRegistry;
    using engine::JavaType;
    // Removing the class first lets a repeated Register start from a fresh definition.
    JavaRegistry::RemoveClass(ClassName);
    JavaRegistry::DefineClass(ClassName);
    JavaRegistry::AddStatic(ClassName, "GetInstance", {JavaType::String}, [](const JavaArgs& pArgs) {
        auto instance = std::make_shared<PluginInstance>();
        instance->caller = pArgs.at(0).As<std::string>();
        return engine::JavaObject::Wrap(ClassName, instance);
    });
    JavaRegistry::AddMethod<PluginInstance>(ClassName, "SetVibrator", {JavaType::LongArray, JavaType::Int},
                                            [](PluginInstance& pSelf, const JavaArgs& pArgs) {
                                                Record(pSelf.caller, pArgs.at(0).As<std::vector<std::int64_t>>(),
                                                       pArgs.at(1).As<std::int32_t>());
                                            });
}

std::vector<GameVibratorPlugin::Vibration> GameVibratorPlugin::Recorded() {
    State& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.recorded;
}

nlohmann::json GameVibratorPlugin::VibrationsJson() {
    nlohmann::json out = nlohmann::json::array();
    for (const Vibration& v : Recorded())
        out.push_back({{"caller", v.caller}, {"pattern", v.pattern}, {"repeat", v.repeat}});
    return out;
}

void GameVibratorPlugin::ClearRecorded() {
    State& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    state.recorded.clear();
}

void GameVibratorPlugin::SetShowCue(bool pShow) { g_ShowCue = pShow; }

bool GameVibratorPlugin::showCue() { return g_ShowCue; }
