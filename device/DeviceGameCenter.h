#pragma once

namespace device {

// The store's game-center SDK ("com.xiaomi.gamecenter.sdk.MiCommplatform"): the static
// getInstance(), onUserAgreed(activity), miLogin(activity, login listener) and
// miAppExit(activity, exit listener).
//
// miLogin shows the login screen "DeviceLogin" ("DeviceLoginOk" logs in with code 0,
// "DeviceLoginCancel" cancels with -12). The profile's "login" entry chooses, per call, the
// code the SDK reports by itself after "delay" seconds ("codes", the last repeating; null
// never answers, and -18006 leaves the screen up as the running login goes on) and whether
// the screen shows at all ("screen"). The listener's finishLoginProcess(code, account) is
// called on the SDK's thread.
//
// miAppExit shows the exit dialog "DeviceExit" after the profile's "exit" delay:
// "DeviceExitConfirm" reports onExit(ExitConfirmed) and finishes the activity, closing the
// application; "DeviceExitCancel" reports onExit(ExitCancelled) and the game goes on.
class DeviceGameCenter {
public:
    static constexpr const char* ClassName = "com.xiaomi.gamecenter.sdk.MiCommplatform";
    static constexpr const char* LoginListener = "com.xiaomi.gamecenter.sdk.OnLoginProcessListener";
    static constexpr const char* ExitListener = "com.xiaomi.gamecenter.sdk.OnExitListner";
    static constexpr const char* AccountClass = "com.xiaomi.gamecenter.sdk.GameAccount";
    static constexpr const char* LoginScreen = "DeviceLogin";
    static constexpr const char* ExitDialog = "DeviceExit";

    static constexpr int LoginOk = 0;
    static constexpr int LoginCancelled = -12;
    static constexpr int LoginRunning = -18006;
    static constexpr int ExitConfirmed = 10001;
    static constexpr int ExitCancelled = 10002;

    static void Register();
};

}  // namespace device
