#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ease.h"
#include "engine/core/MathTypes.h"

namespace engine {
class Transform;
}

// An icon that flies from a start point to a target and then removes itself; coin bursts are
// made of several of them. Create one, set the fields, then call StartFly.
class ComFlyIconTool : public engine::Component {
public:
    static constexpr const char* TemplatePath = "ComFlyIconTool";

    // Local start position.
    engine::Vector3 StartPos{0, 0, 0};
    // Target: a world position when IsWorldEndPos, otherwise a local one.
    engine::Vector3 EndPos{0, 0, 0};
    bool IsWorldEndPos = true;
    // Seconds of game time before the flight starts.
    float MoveDelayTime = 0;
    // Seconds the flight takes.
    float MoveTime = 0.5f;
    engine::Ease MoveType = engine::Ease::InQuad;
    // Remove the icon when it arrives.
    bool DestoryOnEnd = true;

    // A new icon from the template "ComFlyIconTool" under pParent, or null (logged) when the
    // template is missing or carries no ComFlyIconTool.
    static ComFlyIconTool* Create(engine::Transform* pParent);

    // Places the icon at StartPos and flies it to EndPos as configured.
    void StartFly();
};
