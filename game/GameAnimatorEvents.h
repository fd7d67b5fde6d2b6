#pragma once
#include <string>

#include "app/ZelAction.h"
#include "engine/core/Component.h"

// Forwards animation events of the animator on this object to whoever listens.
class GameAnimatorEvents : public engine::Component {
public:
    // Raised with the event's text argument; starts with no handlers.
    ZelAction<const std::string&> OnAnimEventAc;

    // Called by animation events placed in the clips (method name "OnAnimEvents").
    void OnAnimEvents(const std::string& pKey);
    // Makes OnAnimEvents reachable by name for the animator.
    void Awake() override;
};
