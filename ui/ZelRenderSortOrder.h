#pragma once
#include "engine/core/Component.h"

// Sets the drawing order of the renderer on its object when it is created.
class ZelRenderSortOrder : public engine::Component {
public:
    int sortOrder = 0;

    void Awake() override;
};
