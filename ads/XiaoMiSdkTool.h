#pragma once
#include <string>

#include "ads/ZelPlatformSdkBase.h"
#include "engine/core/Component.h"
#include "engine/java/JavaObject.h"

// The store tool for Xiaomi's game-center SDK ("com.xiaomi.gamecenter.sdk.MiCommplatform"),
// driven through the Java bridge. Its listeners' callbacks come on the SDK's threads and are
// handed to the main thread before they touch the game.
class XiaoMiSdkTool : public engine::Component, public ZelPlatformSdkBase {
public:
    static constexpr const char* SdkClass = "com.xiaomi.gamecenter.sdk.MiCommplatform";

    // The store application's credentials, read at Init. Only the id is ever logged.
    std::string AppId;
    std::string AppKey;
    std::string AppSecret;

    // Reads the credentials and, outside an editor run, tells the SDK the player agreed.
    void Init() override;
    void RequestPermissionIfNecessary() override {}
    // Outside an editor run, the SDK's exit dialog.
    void Exit() override;
    // In an editor run the game starts at once; otherwise the SDK's login.
    void Login() override;
    void JumpGameCenter() override {}

    // Acts on a login result on the main thread: 0 starts the game, -18006 waits for the
    // running login, -12 closes the application, any other code logs in again.
    static void OnLoginResult(int pCode);
    // The game-center handle, fetched once and kept; null (logged) without the SDK.
    static engine::JavaObject GameCenter();
    // Forgets the kept handles (tests).
    static void ForgetHandles();
};
