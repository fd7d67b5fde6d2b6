#pragma once
#include <string>

#include "app/ZelAction.h"

namespace engine {
class GameObject;
}

// Game-level notification hub: level selection, level-list items and skin selection.
// Every member is constant-initialised, lives for the process and is never reset.
class GameEvents {
public:
    // A level (its number) was chosen; the level controller builds its board.
    static constinit inline ZelAction<int> SelectLevelAc{ZelActionInit::NoOp};
    // A level-list item (its scene object) was clicked.
    static constinit inline ZelAction<engine::GameObject*> ClickLevelItem{ZelActionInit::NoOp};
    // A skin of a type ("ball" or "container") and 1-based index became the current one.
    static constinit inline ZelAction<const std::string&, int> SelectUnlockItemAc{ZelActionInit::NoOp};
    // The unlock screen marks the skin of a type and index as selected in its list.
    static constinit inline ZelAction<const std::string&, int> SetUnlockItemSelectUiAc{ZelActionInit::NoOp};

    GameEvents() = delete;
};
