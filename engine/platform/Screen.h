#pragma once
#include "engine/core/MathTypes.h"

namespace engine {

// How far notches, cut-outs and rounded corners reach in from each edge of the screen, in pixels.
struct ScreenInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

// The screen (window or phone display) in pixels.
class Screen {
public:
    static int width();
    static int height();
    // The area not covered by notches or rounded corners (pixels, origin top-left): the area
    // set last with SetSafeArea, else the whole screen less its insets.
    static Rect safeArea();
    static ScreenInsets safeAreaInsets();
    static float dpi();
    // Seconds before the screen sleeps; NeverSleep keeps it on.
    static constexpr int NeverSleep = -1;
    static int sleepTimeout();
    static void SetSleepTimeout(int pSeconds);

    // Set by the platform.
    static void SetSize(int pWidth, int pHeight);
    // A safe area reported as a rectangle; it stays until the next SetSafeArea or
    // SetSafeAreaInsets, whatever the size does.
    static void SetSafeArea(Rect pArea);
    // A safe area given by the edges the device covers (a phone profile's notch); it follows
    // every later size change. Negative insets count as 0.
    static void SetSafeAreaInsets(ScreenInsets pInsets);
    static void SetDpi(float pDpi);
};

}  // namespace engine
