#include "engine/platform/Screen.h"

namespace engine {
namespace {
struct ScreenState {
    int width = 540;
    int height = 960;
    bool customSafeArea = false;
    Rect safeArea{};
    float dpi = 320;
    int sleep = 0;
};
ScreenState g_Screen;
}  // namespace

int Screen::width() { return g_Screen.width; }
int Screen::height() { return g_Screen.height; }
Rect Screen::safeArea() {
    if (g_Screen.customSafeArea) return g_Screen.safeArea;
    return {0, 0, float(g_Screen.width), float(g_Screen.height)};
}
float Screen::dpi() { return g_Screen.dpi; }
int Screen::sleepTimeout() { return g_Screen.sleep; }
void Screen::SetSleepTimeout(int pSeconds) { g_Screen.sleep = pSeconds; }
void Screen::SetSize(int pWidth, int pHeight) {
    g_Screen.width = pWidth > 0 ? pWidth : 1;
    g_Screen.height = pHeight > 0 ? pHeight : 1;
}
void Screen::SetSafeArea(Rect pArea) {
    g_Screen.customSafeArea = true;
    g_Screen.safeArea = pArea;
}
void Screen::SetDpi(float pDpi) { g_Screen.dpi = pDpi; }

}  // namespace engine
