#pragma once
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {

// Pointer and key state of the current frame. Screen positions are pixels with the origin
// at the top-left corner, y growing downward. The mouse is the single touch.
class Input {
public:
    // Button 0 is the pointer (mouse or first finger).
    static bool GetMouseButtonDown(int pButton);
    static bool GetMouseButton(int pButton);
    static bool GetMouseButtonUp(int pButton);
    static Vector2 mousePosition();
    // Keys by name ("Escape" is the phone's back button; letters are upper case: "R").
    static bool GetKeyDown(const std::string& pKey);
    static bool GetKey(const std::string& pKey);
    static bool GetKeyUp(const std::string& pKey);
    // Fingers on the screen: 0 or 1 with the mouse; at most 1 while multi-touch is off.
    static int touchCount();
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool pEnabled);

    // Fed by the platform (window events, automation) before the frame runs.
    static void FeedPointerPosition(Vector2 pPosition);
    static void FeedPointerButton(bool pDown);
    static void FeedKey(const std::string& pKey, bool pDown);
    // Forgets the per-frame edges; called by the player once each frame has run.
    static void EndFrame();
    static void Reset();
};

}  // namespace engine
