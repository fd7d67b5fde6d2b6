#pragma once
#include "engine/core/Component.h"

// The plain version label, in every build: on its first frame the text on its object
// becomes "v {version}".
class ZelVersionText : public engine::Component {
public:
    void Start() override;
};
