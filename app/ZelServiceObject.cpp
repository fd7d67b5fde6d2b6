#include "app/ZelServiceObject.h"

#include "ads/UnionAdsControl.h"
#include "ads/ZelAdsManager.h"
#include "app/ZelBackEventService.h"
#include "engine/core/GameObject.h"

void CreateServiceObject() {
    if (ZelBackEventService::Instance) return;
    engine::GameObject* serviceObject = engine::GameObject::Create("ZelServiceObject");
    serviceObject->DontDestroyOnLoad();
    serviceObject->AddComponent<ZelBackEventService>();
    auto* ads = serviceObject->AddComponent<ZelAdsManager>();
    // The ad manager finds its providers among the children of its object.
    engine::GameObject::Create("UnionAdsControl", serviceObject->transform())->AddComponent<UnionAdsControl>();
    ads->InitService();
}
