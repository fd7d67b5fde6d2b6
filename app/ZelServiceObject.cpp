/*
 * Assembles the persistent service object in code and offers it two ways: as a registered
 * template, or directly through CreateServiceObject. BuildServiceObject keeps the object inactive
 * while it adds components and children, then activates it, so nothing wakes before everything is
 * attached. The order of the AddComponent calls matters, because the controller starts the
 * services in component order.
 */
#include "app/ZelServiceObject.h"

#include "ads/UnionAdsControl.h"
#include "ads/XiaoMiSdkTool.h"
#include "ads/ZelAdsManager.h"
#include "ads/ZelAnalysisManager.h"
#include "ads/ZelPlatformSdkManager.h"
#include "app/ZelBackEventService.h"
#include "app/ZelMainController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"

engine::GameObject* BuildServiceObject(engine::Transform* pParent) {
    engine::GameObject* serviceObject = engine::GameObject::Create("ZelServiceObject", pParent);
    serviceObject->SetActive(false);
    serviceObject->AddComponent<ZelBackEventService>();
    // The ad manager finds its providers among the children of its object.
    serviceObject->AddComponent<ZelAdsManager>();
    engine::GameObject::Create("UnionAdsControl", serviceObject->transform())->AddComponent<UnionAdsControl>();
    serviceObject->AddComponent<ZelAnalysisManager>();
    serviceObject->AddComponent<ZelPlatformSdkManager>();
    engine::GameObject::Create("XiaoMiSdkTool", serviceObject->transform())->AddComponent<XiaoMiSdkTool>();
    // Last, so that every service it starts is already on the object.
    serviceObject->AddComponent<ZelMainController>();
    serviceObject->SetActive(true);
    return serviceObject;
}

void RegisterServiceObjectTemplate() { engine::Resources::RegisterTemplate(ServiceObjectTemplatePath, BuildServiceObject); }

void CreateServiceObject() {
    // Instance is set when the controller wakes during the build, so a second call creates
    // nothing.
    if (ZelMainController::Instance) return;
    BuildServiceObject(nullptr);
}
