/*
 * Fetches the running activity through the Java bridge at first need and keeps it in one static
 * object. A failed fetch leaves that object null, so the next call tries again.
 */
#include "ads/PlatformActivity.h"

#include "engine/core/Log.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaException.h"

namespace {
engine::JavaObject& Kept() {
    static engine::JavaObject activity;
    return activity;
}
}  // namespace

engine::JavaObject PlatformActivity::Current() {
    if (Kept()) return Kept();
    try {
        Kept() = engine::JavaClass(HostClass).GetStatic<engine::JavaObject>("currentActivity");
    } catch (const engine::JavaException& e) {
        engine::Log::Error(std::string("the current activity is not available: ") + e.what());
    }
    return Kept();
}

void PlatformActivity::Finish() {
    engine::JavaObject activity = Current();
    // Null after a failed fetch, which Current has already logged.
    if (!activity) return;
    try {
        activity.Call<void>("finish");
    } catch (const engine::JavaException& e) {
        engine::Log::Error(std::string("the activity could not finish: ") + e.what());
    }
}

void PlatformActivity::Forget() { Kept() = {}; }
