#pragma once
#include "engine/ui/Graphic.h"

// An invisible touch target: a UI graphic with an empty mesh that still takes pointer hits over
// its rectangle, to block or receive touches where nothing is drawn.
class ZelUiMarkRaycast : public engine::Graphic {
public:
    bool DrawsMesh() const override { return false; }
};
