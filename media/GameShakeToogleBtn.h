#pragma once
#include "engine/core/Object.h"
#include "ui/ZelCommButtonView.h"

namespace engine {
class GameObject;
}

// The vibration switch: flips the stored EnableShake and shows the look of the new state.
class GameShakeToogleBtn : public ZelCommButtonView {
public:
    // Looks of the on and the off state.
    engine::Weak<engine::GameObject> enableUi;
    engine::Weak<engine::GameObject> disableUi;

    // Shows the look of the stored switch.
    void Start() override;
    // Reports "Setting_VibrateBtn_Clicked", flips the switch and shows its look.
    void OnBtnClickEvent() override;

private:
    void ShowLook(bool pOn);
};
