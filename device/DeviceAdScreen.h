#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace device {

// The clock of a shown ad screen: counts its seconds down in game time, writes what is left
// into its countdown text, shows the close button once it may be used and runs OnFinished
// once when the time is up. Main thread only.
class DeviceAdScreen : public engine::Component {
public:
    // Seconds left until OnFinished.
    float Remaining = 15;
    // Seconds from the start before the close button appears (0: at once).
    float CloseAfter = 0;
    // Countdown text and its wording; "{0}" is the whole seconds left.
    engine::Weak<engine::Text> Countdown;
    std::string CountdownFormat = "{0}";
    std::string FinishedText;
    engine::Weak<engine::GameObject> CloseButton;
    std::function<void()> OnFinished;

    // Whether the time ran out.
    bool Finished() const { return m_Finished; }

    void Start() override;
    void Update() override;

private:
    void Refresh();
    float m_Elapsed = 0;
    bool m_Finished = false;
};

}  // namespace device
