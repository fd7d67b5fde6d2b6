#pragma once
#include "engine/core/Object.h"
#include "media/SoundLayer.h"
#include "ui/ZelCommButtonView.h"

namespace engine {
class GameObject;
}

// The music or effects switch: flips the stored switch of its layer, mutes or unmutes that
// layer and shows the look of the new state. With All it flips both, each on its own.
class ZelAudioToggleBtn : public ZelCommButtonView {
public:
    SoundLayer selfLayer = SoundLayer::Main;
    // Looks of the on and the off state.
    engine::Weak<engine::GameObject> enableUi;
    engine::Weak<engine::GameObject> disableUi;
    bool IsOn = false;

    // Shows the look of the stored switch.
    void Start() override;
    // Flips, shows the new look and reports "Setting_popup_sound" with Action on or off.
    void OnBtnClickEvent() override;
    // Whether the switch of the layer is on (for All: the music switch).
    static bool SwitchOn(SoundLayer pLayer);

private:
    void ShowLook(bool pOn);
};
