#pragma once

namespace engine {

// Frame timing. Game time advances by the scaled frame time; the player sets the frame
// time each frame (real clock with a window, the fixed step when headless).
class Time {
public:
    static double time();
    static float deltaTime();
    static float unscaledDeltaTime();
    static double unscaledTime();
    static float timeScale();
    static void SetTimeScale(float pScale);
    static long long frameCount();
    // Seconds since the process started, by the real clock.
    static double realtimeSinceStartup();

    // Called by the frame loop at the start of a frame with the unscaled frame time.
    static void BeginFrame(float pUnscaledDelta);
    // Back to zero (tests).
    static void Reset();
};

}  // namespace engine
