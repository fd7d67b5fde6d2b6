#include "device/DeviceSimulator.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "device/AnalyticsClient.h"
#include "device/DeviceAdMediation.h"
#include "device/DeviceClock.h"
#include "device/DeviceGameCenter.h"
#include "device/GameVibratorPlugin.h"
#include "device/DeviceOverlay.h"
#include "device/DevicePermissions.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaRegistry.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/player/Automation.h"
#include "engine/player/StateSnapshot.h"

namespace device {
namespace {

using nlohmann::json;

// The stand-in behind "android.app.Activity".
struct Activity {};

// The mutex guards everything here except the profile, which has its own lock and is used without
// this one. It is not recursive, so code holding it must not call back into DeviceSimulator's
// locking methods.
struct State {
    std::mutex mutex;
    DeviceProfile profile;
    std::map<std::string, std::unique_ptr<DeviceWorker>> workers;
    std::map<std::string, std::function<json()>> extraKeys;
    // Requested names with their answer; the position in the list is the request number that
    // RecordPermissionRequest hands out.
    std::vector<std::pair<std::vector<std::string>, std::string>> permissions;
    std::vector<std::string> urls;
    int loginCalls = 0;
    // Empty until a code arrives, so that a code of 0 differs from no code; the snapshot shows the
    // empty case as null.
    std::optional<int> lastLoginCode;
    int exitCalls = 0;
};
State& S() {
    static State state;
    return state;
}

// The edges of the display the phone covers (notch, rounded corners, gesture bar), in pixels,
// from the profile's "safe_area"; none when it is left out.
void ApplySafeArea() {
    const json entry = S().profile.Entry("safe_area");
    if (!entry.is_object()) return;
    // A side that is missing, not a number, zero or negative counts as 0: {"top": 90, "left": -5}
    // gives top 90 and 0 for the other three.
    auto inset = [&entry](const char* pSide) {
        const json value = entry.value(pSide, json(0));
        return value.is_number() && value.get<double>() > 0 ? value.get<float>() : 0.0f;
    };
    engine::Screen::SetSafeAreaInsets({inset("left"), inset("top"), inset("right"), inset("bottom")});
}

void RegisterActivity() {
    engine::JavaRegistry::DefineClass(DeviceSimulator::ActivityClass);
    engine::JavaRegistry::AddMethod(
        DeviceSimulator::ActivityClass, "finish", engine::JavaSignature{},
        [](const engine::JavaObject&, const engine::JavaArgs&) { DeviceSimulator::FinishActivity(); });
    engine::JavaRegistry::DefineClass(DeviceSimulator::HostClass);
    engine::JavaRegistry::SetStatic(
        DeviceSimulator::HostClass, "currentActivity",
        engine::JavaObject::Wrap(DeviceSimulator::ActivityClass, std::make_shared<Activity>()));
}

}  // namespace

void DeviceSimulator::Install(const std::string& pProfilePath) {
    // Starting from the defaults keeps entries and call counts of an earlier Install out of this
    // one, also when no path is given.
    S().profile.Reset();
    if (!pProfilePath.empty()) {
        std::string error;
        if (S().profile.Load(pProfilePath, error))
            engine::Log::Info("device: profile " + pProfilePath);
        else
            engine::Log::Error("device: " + error);
    }
    RegisterActivity();
    DevicePermissions::Register();
    DeviceGameCenter::Register();
    DeviceAdMediation::Register();
    GameVibratorPlugin::Register();
    AnalyticsClient::Register();
    engine::Automation::RegisterCommand("device", [](const json& pArg, std::string& pError) {
        if (!S().profile.Merge(pArg, pError)) return false;
        // The insets are pushed to Screen rather than read from the profile by it, so a patch that
        // names them has to push them again.
        if (pArg.contains("safe_area")) ApplySafeArea();
        return true;
    });
}

void DeviceSimulator::Start() {
    ApplySafeArea();
    SetSnapshotKey("vibrations", [] { return GameVibratorPlugin::VibrationsJson(); });
    SetSnapshotKey("analytics", [] { return AnalyticsClient::Snapshot(); });
    // A missing or non-boolean entry leaves the cue off; the type check comes first because
    // get<bool> throws on other types.
    GameVibratorPlugin::SetShowCue(S().profile.Entry("vibration_cue").is_boolean() && S().profile.Entry("vibration_cue").get<bool>());
    // Gives the SDK threads a current time before the first AfterUpdate hook runs.
    DeviceClock::Publish(engine::Time::time());
    engine::World::Get().AddPhaseHook(engine::FramePhase::AfterUpdate, [] {
        const double now = engine::Time::time();
        DeviceClock::Publish(now);
        // Callbacks due by now are made before the frame goes on, so what the game sees does
        // not depend on how fast frames run against the SDK threads.
        std::vector<DeviceWorker*> workers;
        {
            // Only the pointers are taken under the lock. The wait below must run without it,
            // since the work being waited for may itself call a Record method and would block on
            // the mutex. The pointers outlive the unlock because the map owns the workers by
            // unique_ptr and only Shutdown takes them out.
            std::lock_guard lock(S().mutex);
            for (auto& [name, worker] : S().workers) workers.push_back(worker.get());
        }
        for (DeviceWorker* worker : workers)
            if (!worker->WaitForDue(now, std::chrono::milliseconds(500)))
                engine::Log::Warning("device: the " + worker->Name() + " thread is late");
    });
    engine::StateSnapshot::SetProvider("device", [] { return Snapshot(); });
    engine::Application::SetUrlOpener([](const std::string& pUrl) {
        RecordUrl(pUrl);
        engine::Log::Info("device: browser opens " + pUrl);
        // Without a window there is no desktop to show a browser on; the address is only recorded.
        return Headless() ? true : engine::Application::StartBrowser(pUrl);
    });
}

void DeviceSimulator::Shutdown() {
    std::map<std::string, std::unique_ptr<DeviceWorker>> workers;
    {
        std::lock_guard lock(S().mutex);
        // The workers leave the map under the lock but are joined outside it: work still running
        // may need the mutex to record something, and joining while holding it would deadlock.
        workers.swap(S().workers);
    }
    for (auto& [name, worker] : workers) worker->Stop();
    workers.clear();
    // What is still queued is sent now; whatever a kill leaves is sent at the next start.
    AnalyticsClient::Close();
    engine::Application::SetUrlOpener({});
    engine::Automation::UnregisterCommand("device");
    engine::StateSnapshot::RemoveProvider("device");
    for (const char* c : {HostClass, ActivityClass, PermissionClass, DeviceGameCenter::ClassName,
                          DeviceGameCenter::AccountClass})
        engine::JavaRegistry::RemoveClass(c);
    DeviceAdMediation::Unregister();
    DeviceOverlay::Forget();
    // Cleared after the joins above, so work finishing on an SDK thread can't add to records that
    // were already emptied.
    std::lock_guard lock(S().mutex);
    S().permissions.clear();
    S().urls.clear();
    S().loginCalls = 0;
    S().lastLoginCode.reset();
    S().exitCalls = 0;
    S().extraKeys.clear();
}

DeviceProfile& DeviceSimulator::Profile() { return S().profile; }

DeviceWorker& DeviceSimulator::Worker(const std::string& pName) {
    std::lock_guard lock(S().mutex);
    // A new name first gets a null entry, filled on the next line. Both happen under the lock, so
    // two threads asking for the same name share one worker. The reference is valid until
    // Shutdown.
    auto& worker = S().workers[pName];
    if (!worker) worker = std::make_unique<DeviceWorker>(pName);
    return *worker;
}

bool DeviceSimulator::Headless() { return !engine::Application::hasWindow(); }

void DeviceSimulator::SetSnapshotKey(const std::string& pKey, std::function<json()> pValue) {
    std::lock_guard lock(S().mutex);
    S().extraKeys[pKey] = std::move(pValue);
}

json DeviceSimulator::Snapshot() {
    json section;
    section["overlays"] = DeviceOverlay::Shown();
    std::map<std::string, std::function<json()>> extra;
    {
        std::lock_guard lock(S().mutex);
        json permissions = json::array();
        for (const auto& [names, answer] : S().permissions) permissions.push_back({names, answer});
        section["permissions"] = permissions;
        section["urls"] = S().urls;
        section["login"] = {{"calls", S().loginCalls},
                            {"last_code", S().lastLoginCode ? json(*S().lastLoginCode) : json()}};
        section["exit_calls"] = S().exitCalls;
        extra = S().extraKeys;
    }
    // The added providers run on a copy and without the lock, so they may call DeviceSimulator
    // themselves. They come last, so an added key named like a built-in one replaces it.
    for (const auto& [key, value] : extra) section[key] = value();
    return section;
}

size_t DeviceSimulator::RecordPermissionRequest(const std::vector<std::string>& pNames) {
    std::lock_guard lock(S().mutex);
    S().permissions.push_back({pNames, "pending"});
    return S().permissions.size() - 1;
}

void DeviceSimulator::RecordPermissionAnswer(size_t pRequest, const std::string& pAnswer) {
    std::lock_guard lock(S().mutex);
    // Shutdown empties the list, so an answer can arrive with a number that no longer exists; it
    // is ignored.
    if (pRequest < S().permissions.size()) S().permissions[pRequest].second = pAnswer;
}

void DeviceSimulator::RecordUrl(const std::string& pUrl) {
    std::lock_guard lock(S().mutex);
    S().urls.push_back(pUrl);
}

void DeviceSimulator::RecordLoginCall() {
    std::lock_guard lock(S().mutex);
    ++S().loginCalls;
}

void DeviceSimulator::RecordLoginCode(int pCode) {
    std::lock_guard lock(S().mutex);
    S().lastLoginCode = pCode;
}

void DeviceSimulator::RecordExitCall() {
    std::lock_guard lock(S().mutex);
    ++S().exitCalls;
}

int DeviceSimulator::LoginCalls() {
    std::lock_guard lock(S().mutex);
    return S().loginCalls;
}

void DeviceSimulator::FinishActivity() {
    engine::Log::Info("device: the activity finishes");
    // The quit is queued instead of called here because finish() may come from a thread other than
    // the main one.
    engine::MainThreadQueue::Post([] { engine::Application::Quit(); });
}

}  // namespace device
