#pragma once
#include "engine/java/JavaProxy.h"

// The game-center exit listener ("com.xiaomi.gamecenter.sdk.OnExitListner"): onExit(int code)
// only logs the code; closing the application after a confirmed exit is the SDK's part.
class OnExitListner : public engine::JavaProxy {
public:
    static constexpr const char* InterfaceName = "com.xiaomi.gamecenter.sdk.OnExitListner";
    OnExitListner() : JavaProxy(InterfaceName) {}
    engine::JavaValue Invoke(const std::string& pMethod, const engine::JavaArgs& pArgs) override;
};
