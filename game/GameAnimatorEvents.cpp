/*
 * Binds a method name to a member function that relays its text argument to subscribed handlers.
 */
#include "game/GameAnimatorEvents.h"

void GameAnimatorEvents::Awake() {
    RegisterMethod("OnAnimEvents", [this](const std::string& pKey) { OnAnimEvents(pKey); });
}

void GameAnimatorEvents::OnAnimEvents(const std::string& pKey) {
    if (OnAnimEventAc.HasHandlers()) OnAnimEventAc.Invoke(pKey);
}
