#include "app/ZelServiceObject.h"

#include "ads/ZelAnalysisManager.h"
#include "app/ZelBackEventService.h"
#include "engine/core/GameObject.h"

void CreateServiceObject() {
    if (ZelBackEventService::Instance) return;
    engine::GameObject* serviceObject = engine::GameObject::Create("ZelServiceObject");
    serviceObject->DontDestroyOnLoad();
    serviceObject->AddComponent<ZelBackEventService>();
    serviceObject->AddComponent<ZelAnalysisManager>()->InitService();
}
