/*
 * Logs the login code on the thread the SDK calls from, then queues the result for the main
 * thread; calls without arguments are ignored.
 */
#include "ads/OnLoginProcessListener.h"

#include "ads/XiaoMiSdkTool.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

engine::JavaValue OnLoginProcessListener::Invoke(const std::string& pMethod, const engine::JavaArgs& pArgs) {
    if (pMethod != "finishLoginProcess" || pArgs.empty()) return {};
    const int code = pArgs[0].As<int>();
    engine::Log::Error("XiaoMiLogin -> : " + std::to_string(code));
    // The account object is not read.
    engine::MainThreadQueue::Post([code] { XiaoMiSdkTool::OnLoginResult(code); });
    return {};
}
