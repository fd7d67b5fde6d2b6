#pragma once
#include "engine/core/Component.h"

// Binds the canvas on its object to the popup camera of the dialog manager on its first frame.
class ZelCanvasCameraHelper : public engine::Component {
public:
    void Start() override;
};
