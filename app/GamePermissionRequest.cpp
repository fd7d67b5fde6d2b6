/*
 * Hands a list of Android permission names to a Java class in one static call, together with a
 * listener that writes the answers to the log. Two fixed lists serve as input, and the caller
 * picks one of them. Request returns without waiting, so its caller gets neither the answers nor a
 * sign of failure.
 */
#include "app/GamePermissionRequest.h"

#include "ads/PlatformActivity.h"
#include "engine/core/Log.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaException.h"
#include "engine/java/JavaProxy.h"

// Built on the first call and kept until the process ends, so the returned reference stays valid
// for the caller.
const std::vector<std::string>& GamePermissionRequest::XiaoMiPermissions() {
    static const std::vector<std::string> list = {"android.permission.WRITE_EXTERNAL_STORAGE",
                                                  "android.permission.READ_EXTERNAL_STORAGE",
                                                  "android.permission.ACCESS_NETWORK_STATE",
                                                  "android.permission.READ_PHONE_STATE",
                                                  "android.permission.GET_TASKS",
                                                  "android.permission.GET_ACCOUNTS",
                                                  "android.permission.REQUEST_INSTALL_PACKAGES"};
    return list;
}

const std::vector<std::string>& GamePermissionRequest::CommonPermissions() {
    static const std::vector<std::string> list = {"android.permission.READ_PHONE_STATE",
                                                  "android.permission.WRITE_EXTERNAL_STORAGE",
                                                  "android.permission.ACCESS_COARSE_LOCATION"};
    return list;
}

void GamePermissionRequest::Request(const std::vector<std::string>& pPermissions) {
    // The answers come on the package's thread; they are only written to the log.
    auto listener =
        engine::JavaProxy::Make(ListenerInterface, [](const std::string& pMethod, const engine::JavaArgs& pArgs) {
            // The size check has to come before the two reads below; a call that doesn't fit gets
            // an empty value back and logs nothing.
            if (pMethod != "onResult" || pArgs.size() < 2) return engine::JavaValue();
            const auto names = pArgs[0].As<std::vector<std::string>>();
            const auto answers = pArgs[1].As<std::vector<int>>();
            // Names and answers are paired by index, and the shorter list ends the loop. Answers
            // of 0, 1 and 2 are logged as "granted", "denied" and "denied for good"; so is any
            // other value as the last.
            for (size_t i = 0; i < names.size() && i < answers.size(); ++i) {
                const char* answer = answers[i] == 0 ? "granted" : answers[i] == 1 ? "denied" : "denied for good";
                engine::Log::Info("permission " + names[i] + ": " + answer);
            }
            return engine::JavaValue();
        });
    try {
        engine::JavaClass(RequestClass)
            .CallStatic<void>("request", PlatformActivity::Current(), pPermissions, listener);
    } catch (const engine::JavaException& e) {
        engine::Log::Error(std::string("the permission request failed: ") + e.what());
    }
}
