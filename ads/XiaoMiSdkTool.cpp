/*
 * Drives the store SDK from configuration to login result. Init loads the credentials and reports
 * the player's agreement, while Login and Exit each hand a fresh listener to the SDK through
 * CallSdk, which supplies the shared handle and the current activity. The login outcome comes back
 * as a code to OnLoginResult, which sets GameData::gameIsStart, closes the application, waits, or
 * asks the platform manager to log in again. In an editor run none of these three methods reaches
 * the SDK.
 */
#include "ads/XiaoMiSdkTool.h"

#include <memory>

#include "ads/OnExitListner.h"
#include "ads/OnLoginProcessListener.h"
#include "ads/PlatformActivity.h"
#include "ads/ZelPlatformSdkManager.h"
#include "data/GameData.h"
#include "data/GlobalSettingData.h"
#include "engine/core/Log.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaException.h"
#include "engine/platform/Application.h"

namespace {

// Returned by reference so that GameCenter can fill the one kept handle and ForgetHandles can
// clear it.
engine::JavaObject& KeptGameCenter() {
    static engine::JavaObject handle;
    return handle;
}

bool EditorRun() { return engine::Application::platform() == engine::RuntimePlatform::Editor; }

// Calls pMethod(activity, pListener) on the game-center handle; failures are logged.
template <class... A>
void CallSdk(const std::string& pMethod, A&&... pArgs) {
    engine::JavaObject sdk = XiaoMiSdkTool::GameCenter();
    engine::JavaObject activity = PlatformActivity::Current();
    // GameCenter has already logged a missing SDK, so the call is dropped quietly here.
    if (!sdk) return;
    try {
        sdk.Call<void>(pMethod, activity, std::forward<A>(pArgs)...);
    } catch (const engine::JavaException& e) {
        engine::Log::Error("XiaoMiSdkTool -> " + pMethod + ": " + e.what());
    }
}

}  // namespace

engine::JavaObject XiaoMiSdkTool::GameCenter() {
    // Only a fetched handle counts as kept: after a failure it stays null and the next call tries
    // again.
    if (KeptGameCenter()) return KeptGameCenter();
    try {
        KeptGameCenter() = engine::JavaClass(SdkClass).CallStatic<engine::JavaObject>("getInstance");
    } catch (const engine::JavaException& e) {
        engine::Log::Error(std::string("XiaoMiSdkTool -> the game-center SDK is not available: ") + e.what());
    }
    return KeptGameCenter();
}

void XiaoMiSdkTool::ForgetHandles() {
    KeptGameCenter() = {};
    PlatformActivity::Forget();
}

void XiaoMiSdkTool::Init() {
    GlobalSettingData& settings = GlobalSettingData::Instance();
    const nlohmann::json* platform = settings.CurPlatformData();
    if (!platform) return;
    const std::string name = ExtensionMethods::EnumName(settings.CurPlatformType());
    std::string values[3];
    const char* keys[3] = {"AppId", "AppKey", "AppSecret"};
    for (int i = 0; i < 3; ++i) {
        // A key that is absent or not a string, such as a bare number, is logged and leaves its
        // field empty; the other keys are still read and the agreement is still sent.
        auto it = platform->find(keys[i]);
        if (it != platform->end() && it->is_string())
            values[i] = it->get<std::string>();
        else
            engine::Log::Error("XiaoMiSdkTool -> Init: 平台[" + name + "]未配置 " + keys[i]);
    }
    AppId = values[0];
    AppKey = values[1];
    AppSecret = values[2];
    engine::Log::Error("XiaoMiSdkTool -> Init: 平台[" + name + "] AppId[" + AppId + "]");
    if (!EditorRun()) CallSdk("onUserAgreed");
}

void XiaoMiSdkTool::Login() {
    if (EditorRun()) {
        GameData::gameIsStart = true;
        return;
    }
    // This only starts the login; gameIsStart stays untouched until OnLoginResult receives 0.
    CallSdk("miLogin", std::make_shared<OnLoginProcessListener>());
}

void XiaoMiSdkTool::Exit() {
    if (EditorRun()) return;
    CallSdk("miAppExit", std::make_shared<OnExitListner>());
}

void XiaoMiSdkTool::OnLoginResult(int pCode) {
    switch (pCode) {
        case 0:
            engine::Log::Error("XiaoMiLogin ->:登陆成功 ");
            GameData::gameIsStart = true;
            break;
        // An attempt is already running, so starting another here would overlap it.
        case -18006:
            engine::Log::Error("XiaoMiLogin ->:登录操作正在进行中 ");
            break;
        case -102:
            engine::Log::Error("XiaoMiLogin ->:登陆失败 ");
            // This method is static and has no tool object of its own, so the retry goes through
            // the manager; without one there is no retry.
            if (ZelPlatformSdkManager::Instance) ZelPlatformSdkManager::Instance->Login();
            break;
        case -12:
            engine::Log::Error("XiaoMiLogin ->:取消登录 ");
            PlatformActivity::Finish();
            break;
        default:
            engine::Log::Error("XiaoMiLogin ->:登录失败 ");
            if (ZelPlatformSdkManager::Instance) ZelPlatformSdkManager::Instance->Login();
            break;
    }
}
