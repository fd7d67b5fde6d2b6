/*
 * Logs the exit code the SDK reports; other methods and calls without arguments are ignored.
 */
#include "ads/OnExitListner.h"

#include "engine/core/Log.h"

engine::JavaValue OnExitListner::Invoke(const std::string& pMethod, const engine::JavaArgs& pArgs) {
    if (pMethod != "onExit" || pArgs.empty()) return {};
    engine::Log::Error("XiaoMiSdkTool -> onExit: " + std::to_string(pArgs[0].As<int>()));
    return {};
}
