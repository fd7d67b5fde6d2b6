#include "app/ZelServiceObject.h"

#include "app/ZelBackEventService.h"
#include "engine/GameObject.h"

void CreateServiceObject() {
    if (ZelBackEventService::Instance) return;
    engine::GameObject* serviceObject = engine::GameObject::Create("ZelServiceObject");
    serviceObject->DontDestroyOnLoad();
    serviceObject->AddComponent<ZelBackEventService>();
}
