#pragma once
#include "engine/core/Component.h"

// Anchor positions of a screen.
enum class UIAnchorPos : int {
    TopLeft = 1, Top = 2, TopRight = 3, MiddleLeft = 4, Middle = 5, MiddleRight = 6, BottomLeft = 7, Bottom = 8,
    BottomRight = 9
};

// Marks its object with an anchor position for templates; nothing reads it at run time.
class ZelUIAnchor : public engine::Component {
public:
    UIAnchorPos anchorPos = UIAnchorPos::Middle;
};
