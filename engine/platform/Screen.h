#pragma once
#include "engine/core/MathTypes.h"

namespace engine {

// The screen (window or phone display) in pixels.
class Screen {
public:
    static int width();
    static int height();
    // The area not covered by notches or rounded corners (pixels, origin top-left).
    static Rect safeArea();
    static float dpi();
    // Seconds before the screen sleeps; NeverSleep keeps it on.
    static constexpr int NeverSleep = -1;
    static int sleepTimeout();
    static void SetSleepTimeout(int pSeconds);

    // Set by the platform.
    static void SetSize(int pWidth, int pHeight);
    static void SetSafeArea(Rect pArea);
    static void SetDpi(float pDpi);
};

}  // namespace engine
