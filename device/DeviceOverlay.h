#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace device {

// The phone's own screens above the app: one persistent canvas sorted above everything the
// game draws, on which the stand-ins put their dialogs (permission request, store login and
// exit, later ads and banners). Every screen is a child object with a stable name that the
// automation can find and tap. Main thread only.
class DeviceOverlay {
public:
    // Canvas sort order of the overlay: above every canvas of the game.
    static constexpr int SortingOrder = 30000;

    struct Button {
        std::string Name;
        std::string Label;
        engine::Color Color;
        std::function<void()> OnClick;
        // A quiet text button instead of a filled one.
        bool Flat = false;
    };
    struct Dialog {
        // Object name of the screen ("DeviceLogin").
        std::string Name;
        // A bar across the top of the card in the SDK's colour, with its name; none when empty.
        std::string Header;
        engine::Color HeaderColor{0.2f, 0.2f, 0.2f, 1};
        std::string Title;
        std::string Body;
        // Height of the card in UI units.
        float Height = 560;
        std::vector<Button> Buttons;
    };

    // The overlay canvas, made on first use; it survives scene loads.
    static engine::Transform* Layer();
    // Builds pDialog as a new screen on the overlay (replacing a shown one of the same name)
    // and returns its root. Its card lies under the name pDialog.Name + "Card".
    static engine::GameObject* Show(const Dialog& pDialog);
    // Removes the screen named pName; nothing when it is not shown.
    static void Close(const std::string& pName);
    // Whether a screen named pName is shown.
    static bool IsShown(const std::string& pName);
    // Names of the screens shown, bottom first.
    static std::vector<std::string> Shown();
    // Forgets the overlay (its object goes with the world; tests).
    static void Forget();
};

}  // namespace device
