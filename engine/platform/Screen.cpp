/*
 * Keeps one process-wide record of the screen that the static calls read and write. The safe area
 * has two modes, and the setter called last picks one: a fixed rectangle returned as it was given,
 * or insets taken off the current size at every read, so a resize needs no update of its own.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

namespace engine {
namespace {
struct ScreenState {
    int width = 540;
    int height = 960;
    bool customSafeArea = false;
    Rect safeArea{};
    ScreenInsets insets{};
    float dpi = 320;
    int sleep = 0;
};
ScreenState g_Screen;
}  // namespace

int Screen::width() { return g_Screen.width; }
int Screen::height() { return g_Screen.height; }
Rect Screen::safeArea() {
    if (g_Screen.customSafeArea) return g_Screen.safeArea;
    const float w = float(g_Screen.width), h = float(g_Screen.height);
    const ScreenInsets& in = g_Screen.insets;
    // Insets wider than the screen leave an empty area at their meeting point, never a negative one.
    const float left = std::min(in.left, w), top = std::min(in.top, h);
    // With width 100, left 80 and right 50, the area starts at 80 and its width is max(0, -30) =
    // 0.
    return {left, top, std::max(0.0f, w - left - in.right), std::max(0.0f, h - top - in.bottom)};
}
ScreenInsets Screen::safeAreaInsets() {
    if (!g_Screen.customSafeArea) return g_Screen.insets;
    const Rect& a = g_Screen.safeArea;
    return {a.x, a.y, float(g_Screen.width) - a.xMax(), float(g_Screen.height) - a.yMax()};
}
float Screen::dpi() { return g_Screen.dpi; }
int Screen::sleepTimeout() { return g_Screen.sleep; }
void Screen::SetSleepTimeout(int pSeconds) { g_Screen.sleep = pSeconds; }
void Screen::SetSize(int pWidth, int pHeight) {
    // Sizes below 1 become 1, so the stored width and height stay positive.
    g_Screen.width = pWidth > 0 ? pWidth : 1;
    g_Screen.height = pHeight > 0 ? pHeight : 1;
}
void Screen::SetSafeArea(Rect pArea) {
    g_Screen.customSafeArea = true;
    g_Screen.safeArea = pArea;
}
void Screen::SetSafeAreaInsets(ScreenInsets pInsets) {
    g_Screen.customSafeArea = false;
    g_Screen.insets = {std::max(0.0f, pInsets.left), std::max(0.0f, pInsets.top), std::max(0.0f, pInsets.right),
                       std::max(0.0f, pInsets.bottom)};
}
void Screen::SetDpi(float pDpi) { g_Screen.dpi = pDpi; }

}  // namespace engine
