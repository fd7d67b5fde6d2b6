/*
 * Makes a flying icon from a resource template and, once the caller has filled in its fields,
 * hands the movement to a tween that can destroy it on arrival.
 */
#include "ui/ComFlyIconTool.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/Tweens.h"

ComFlyIconTool* ComFlyIconTool::Create(engine::Transform* pParent) {
    engine::GameObject* go = engine::Resources::Instantiate(TemplatePath, pParent);
    if (!go) return nullptr;
    auto* icon = go->GetComponent<ComFlyIconTool>();
    if (!icon) {
        engine::Log::Error("ComFlyIconTool: the template has no ComFlyIconTool, icon dropped");
        // The copy already hangs under pParent, so it is removed here; icon is null and is what
        // the caller gets.
        engine::Object::Destroy(go);
    }
    return icon;
}

void ComFlyIconTool::StartFly() {
    engine::Transform* t = transform();
    t->SetLocalPosition(StartPos);
    // Negative times count as 0.
    const float seconds = std::max(0.0f, MoveTime);
    engine::Tween flight =
        IsWorldEndPos ? engine::Tweens::Move(t, EndPos, seconds) : engine::Tweens::MoveLocal(t, EndPos, seconds);
    flight.SetEase(MoveType).SetDelay(std::max(0.0f, MoveDelayTime));
    // The icon may be destroyed by others during the flight; the weak handle then yields null and
    // nothing is done.
    if (DestoryOnEnd) flight.OnComplete([go = engine::Weak<engine::GameObject>(gameObject())] {
        if (engine::GameObject* g = go.Get()) engine::Object::Destroy(g);
    });
}
