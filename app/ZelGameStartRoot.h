#pragma once
#include <string>

#include "engine/core/Component.h"

// Carried by the boot's "ZelGameStartRoot" template: the first copy made in a process creates
// the persistent service object; any later copy removes itself.
class ZelGameStartRoot : public engine::Component {
public:
    static constexpr const char* TemplatePath = "ZelGameStartRoot";
    // Set by the first copy in the process.
    static inline bool Inited = false;
    // Template of the persistent service object.
    std::string ServiceObjectTemplate = "ZelServiceObject";

private:
    void Awake() override;
};
