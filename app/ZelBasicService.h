#pragma once
#include "engine/core/Component.h"

// Base of the services the root controller starts at boot, in component order on the service
// object (the ad manager, the analytics manager, the store-platform SDK manager).
class ZelBasicService : public engine::Component {
public:
    // Starts the service; nothing in the base.
    virtual void InitService() {}
};
