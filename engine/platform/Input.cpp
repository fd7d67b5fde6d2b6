/*
 * Keeps one process-wide snapshot of the pointer and keys, which the Feed calls write and the
 * queries read. Held state lasts until a release is fed, while down and up edges stay set until
 * EndFrame clears them. Feeding therefore comes before the frame's queries, and EndFrame after
 * them.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <set>

namespace engine {
namespace {
struct InputState {
    Vector2 pointer{0, 0};
    bool held = false;
    bool down = false;
    bool up = false;
    std::set<std::string> keysHeld, keysDown, keysUp;
    bool multiTouch = true;
};
InputState g_Input;
}  // namespace

bool Input::GetMouseButtonDown(int pButton) { return pButton == 0 && g_Input.down; }
bool Input::GetMouseButton(int pButton) { return pButton == 0 && g_Input.held; }
bool Input::GetMouseButtonUp(int pButton) { return pButton == 0 && g_Input.up; }
Vector2 Input::mousePosition() { return g_Input.pointer; }
bool Input::GetKeyDown(const std::string& pKey) { return g_Input.keysDown.count(pKey) != 0; }
bool Input::GetKey(const std::string& pKey) { return g_Input.keysHeld.count(pKey) != 0; }
bool Input::GetKeyUp(const std::string& pKey) { return g_Input.keysUp.count(pKey) != 0; }
// The frame of a release still counts as one touch, although held is already false by then.
int Input::touchCount() { return g_Input.held || g_Input.up ? 1 : 0; }
bool Input::multiTouchEnabled() { return g_Input.multiTouch; }
void Input::SetMultiTouchEnabled(bool pEnabled) { g_Input.multiTouch = pEnabled; }

void Input::FeedPointerPosition(Vector2 pPosition) { g_Input.pointer = pPosition; }

void Input::FeedPointerButton(bool pDown) {
    // Only a change of state raises an edge; a press and release fed within one frame leave both
    // edges set.
    if (pDown && !g_Input.held) g_Input.down = true;
    if (!pDown && g_Input.held) g_Input.up = true;
    g_Input.held = pDown;
}

void Input::FeedKey(const std::string& pKey, bool pDown) {
    if (pDown) {
        if (!g_Input.keysHeld.count(pKey)) g_Input.keysDown.insert(pKey);
        g_Input.keysHeld.insert(pKey);
    } else {
        // A release for a key that isn't held erases nothing and so raises no edge.
        if (g_Input.keysHeld.erase(pKey)) g_Input.keysUp.insert(pKey);
    }
}

void Input::EndFrame() {
    g_Input.down = false;
    g_Input.up = false;
    g_Input.keysDown.clear();
    g_Input.keysUp.clear();
}

void Input::Reset() {
    // Multi-touch is a setting, not input, so it outlives the reset.
    bool mt = g_Input.multiTouch;
    g_Input = InputState{};
    g_Input.multiTouch = mt;
}

}  // namespace engine
