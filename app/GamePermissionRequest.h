#pragma once
#include <string>
#include <vector>

// Run-time permission requests through the phone's permission package
// ("com.ballsort.permissions.PermissionRequest"). The answers are only logged; nothing
// waits for them.
class GamePermissionRequest {
public:
    static constexpr const char* RequestClass = "com.ballsort.permissions.PermissionRequest";
    static constexpr const char* ListenerInterface = "com.ballsort.permissions.PermissionRequest$ResultListener";

    // The permissions of the XiaoMi channel, and those of every channel but iOS, Ohayoo and XiaoMi.
    static const std::vector<std::string>& XiaoMiPermissions();
    static const std::vector<std::string>& CommonPermissions();

    // Asks for pPermissions in one call; a failure of the bridge is logged.
    static void Request(const std::vector<std::string>& pPermissions);
};
