/*
 * Adds a small turn each frame, multiplied on the right so that it acts about the object's own
 * axes.
 */
#include "ui/ZelRotateByAxis.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void ZelRotateByAxis::LateUpdate() {
    const engine::Vector3 degrees = rotateAxis * rotateSpeed * engine::Time::unscaledDeltaTime();
    engine::Transform* t = transform();
    t->SetLocalRotation(t->localRotation() * engine::EulerToQuat(degrees));
}
