/*
 * Each frame moves two clocks by the same time step, one up for the close button and one down for
 * the countdown, then redraws both from them.
 */
#include "device/DeviceAdScreen.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace device {

void DeviceAdScreen::Start() { Refresh(); }

void DeviceAdScreen::Update() {
    const float dt = engine::Time::deltaTime();
    m_Elapsed += dt;
    if (!m_Finished) {
        Remaining -= dt;
        if (Remaining <= 0) {
            Remaining = 0;
            m_Finished = true;
            if (OnFinished) {
                // A copy: the action may close this screen.
                auto action = OnFinished;
                action();
            }
        }
    }
    Refresh();
}

void DeviceAdScreen::Refresh() {
    // Finishing also reveals the button, so a CloseAfter of 30 with 15 seconds Remaining cannot
    // delay it past the end.
    if (engine::GameObject* close = CloseButton.Get()) close->SetActive(m_Elapsed >= CloseAfter || m_Finished);
    engine::Text* text = Countdown.Get();
    if (!text) return;
    // With an empty FinishedText the countdown wording stays, showing 0.
    if (m_Finished && !FinishedText.empty()) {
        text->SetText(FinishedText);
        return;
    }
    std::string line = CountdownFormat;
    const auto at = line.find("{0}");
    // Rounds up, so 14.2 seconds shows 15 and 0.2 still shows 1.
    if (at != std::string::npos) line.replace(at, 3, std::to_string(static_cast<int>(std::ceil(Remaining))));
    text->SetText(line);
}

}  // namespace device
