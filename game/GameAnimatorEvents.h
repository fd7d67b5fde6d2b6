#pragma once
#include <string>

#include "app/ZelAction.h"
#include "engine/Component.h"

// Forwards animation events of the animator on this object to whoever listens.
class GameAnimatorEvents : public engine::Component {
public:
    ZelAction<const std::string&> OnAnimEventAc;

    // Called by animation events placed in the clips.
    void OnAnimEvents(const std::string& pKey);
    void Awake() override;
};
