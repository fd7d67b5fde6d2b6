#pragma once
#include "engine/java/JavaObject.h"

// The phone's running activity as the SDK calls need it, reached through the Java bridge.
class PlatformActivity {
public:
    // The host class whose static "currentActivity" is the running activity.
    static constexpr const char* HostClass = "com.ballsort.player.GameActivity";

    // The running activity, fetched once and kept; null (logged) when the bridge has none.
    static engine::JavaObject Current();
    // Finishes the activity: the application closes.
    static void Finish();
    // Forgets the kept activity (tests).
    static void Forget();
};
