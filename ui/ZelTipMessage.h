#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

// The one-line toast. At most one is on screen: Show creates it from the template
// "ZelTipMessage" at the scene root when there is none, and otherwise reuses the visible one,
// replacing its text and restarting its animation. The toast removes itself once its animator
// reaches the state "end".
class ZelTipMessage : public engine::Component {
public:
    static constexpr const char* TemplatePath = "ZelTipMessage";

    // The text line.
    engine::Weak<engine::Text> TipText;
    // Plays "play" (fade in, hold, fade out) and then hands over to "end".
    engine::Weak<engine::Animator> TipAnimator;

    // Shows pTxt on the toast, creating the toast when none is visible.
    static void Show(const std::string& pTxt);
    // The toast on screen, or null.
    static ZelTipMessage* Instance() { return m_Instance.Get(); }

    // Sets the text and plays "play" from its start.
    void ShowMessage(const std::string& pTxt);

    void Update() override;
    void OnDestroy() override;

private:
    static inline engine::Weak<ZelTipMessage> m_Instance;
};
