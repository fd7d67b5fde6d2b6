#pragma once
#include "engine/java/JavaProxy.h"

// The game-center login listener ("com.xiaomi.gamecenter.sdk.OnLoginProcessListener"):
// finishLoginProcess(int code, account) logs the code at once and hands the result to the
// main thread (XiaoMiSdkTool::OnLoginResult).
class OnLoginProcessListener : public engine::JavaProxy {
public:
    static constexpr const char* InterfaceName = "com.xiaomi.gamecenter.sdk.OnLoginProcessListener";
    OnLoginProcessListener() : JavaProxy(InterfaceName) {}
    engine::JavaValue Invoke(const std::string& pMethod, const engine::JavaArgs& pArgs) override;
};
