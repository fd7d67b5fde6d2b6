#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "device/DeviceProfile.h"
#include "device/DeviceWorker.h"

namespace device {

// The phone the desktop player runs the game on. It registers the SDK stand-ins in the Java
// bridge under their Java class names, keeps the profile that chooses their outcomes and
// delays, gives each SDK its own thread, records what the game asked of the phone and shows
// it as the "device" section of the state snapshot.
//
// Java classes of the phone itself:
//   "com.ballsort.player.GameActivity": static field "currentActivity", the running
//     "android.app.Activity"; its finish() closes the application.
//   "com.ballsort.permissions.PermissionRequest": static request(activity, String[] names,
//     listener) asks for run-time permissions; the listener
//     "com.ballsort.permissions.PermissionRequest$ResultListener" gets
//     onResult(String[] names, int[] answers) with 0 granted, 1 denied, 2 denied for good.
// The store's game-center SDK is in DeviceGameCenter.
class DeviceSimulator {
public:
    static constexpr const char* HostClass = "com.ballsort.player.GameActivity";
    static constexpr const char* ActivityClass = "android.app.Activity";
    static constexpr const char* PermissionClass = "com.ballsort.permissions.PermissionRequest";
    static constexpr const char* PermissionListener = "com.ballsort.permissions.PermissionRequest$ResultListener";

    // Registers the stand-ins and the automation command {"device": {...}} (which merges its
    // object into the profile) and reads the profile file (empty: a healthy phone). A broken
    // profile is logged and the defaults stay. Call before the script is read.
    static void Install(const std::string& pProfilePath);
    // Hooks into the running world: the per-frame clock of the SDK threads, the "device"
    // snapshot section and the system browser. Call after the engine systems are installed.
    static void Start();
    // Stops the SDK threads (pending callbacks are dropped) and takes the stand-ins out.
    static void Shutdown();

    static DeviceProfile& Profile();
    // The thread of the SDK pName, started on first use.
    static DeviceWorker& Worker(const std::string& pName);
    // True when the player has no window: nobody can answer a dialog.
    static bool Headless();

    // Adds or replaces a key of the "device" snapshot section (later stand-ins add theirs).
    static void SetSnapshotKey(const std::string& pKey, std::function<nlohmann::json()> pValue);
    // The "device" section: "overlays", "permissions", "urls", "login", "exit_calls" and the added keys.
    static nlohmann::json Snapshot();

    // What the game asked of the phone. Thread-safe.
    static size_t RecordPermissionRequest(const std::vector<std::string>& pNames);
    static void RecordPermissionAnswer(size_t pRequest, const std::string& pAnswer);
    static void RecordUrl(const std::string& pUrl);
    static void RecordLoginCall();
    static void RecordLoginCode(int pCode);
    static void RecordExitCall();
    static int LoginCalls();

    // The activity finishes: the application closes on the main thread, as quitting does.
    static void FinishActivity();
};

}  // namespace device
