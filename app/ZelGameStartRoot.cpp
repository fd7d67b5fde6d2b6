/*
 * Sets a 60 fps target and instantiates the service template once per process; Inited is set
 * before instantiating, and later copies destroy their whole object.
 */
#include "app/ZelGameStartRoot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/platform/Application.h"

void ZelGameStartRoot::Awake() {
    if (Inited) {
        engine::Object::Destroy(gameObject());
        return;
    }
    engine::Application::SetTargetFrameRate(60);
    Inited = true;
    engine::Resources::Instantiate(ServiceObjectTemplate);
}
