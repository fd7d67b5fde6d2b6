#pragma once
#include <string>
#include <vector>

namespace device {

// The run-time permission request of the phone (DeviceSimulator::PermissionClass). Each
// request shows one system dialog listing what is asked, "DevicePermission" with
// "DevicePermissionAllow" and "DevicePermissionDeny", unless the profile's "permissions"
// entry answers by itself ("allow", "deny", "deny_forever"; "auto" asks in a window for what
// the player has not granted before, and allows headless). Answers given in the dialog are
// kept in the data folder ("device_permissions.json"), as a phone keeps them per installation.
// The answers reach the listener on the permission thread.
class DevicePermissions {
public:
    static constexpr const char* DialogName = "DevicePermission";

    static void Register();
    // The words a phone shows for a permission name ("android.permission.READ_PHONE_STATE").
    static std::string Describe(const std::string& pPermission);
};

}  // namespace device
