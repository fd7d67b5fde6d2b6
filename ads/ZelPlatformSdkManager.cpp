/*
 * Gathers the store tools below its child objects and forwards each request to all of them in list
 * order. InitService has to run first: until then the list is empty, so most requests do nothing
 * and Exit on a device finishes the activity.
 */
#include "ads/ZelPlatformSdkManager.h"

#include "ads/PlatformActivity.h"
#include "ads/ZelPlatformSdkBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"

void ZelPlatformSdkManager::InitService() {
    Instance = this;
    // The list is rebuilt, so a repeated call doesn't enter the same tools twice.
    AllSdkBase.clear();
    // The search starts at each child, so a tool placed on the manager's own object is not
    // collected.
    for (engine::Transform* child : transform()->children())
        for (ZelPlatformSdkBase* tool : child->gameObject()->GetComponentsInChildren<ZelPlatformSdkBase>(true))
            AllSdkBase.push_back(tool);
    engine::Log::Error("ZelPlatformSdkManager -> InitService: 平台数 " + std::to_string(AllSdkBase.size()));
}

void ZelPlatformSdkManager::Init() {
    for (ZelPlatformSdkBase* tool : AllSdkBase) tool->Init();
}

void ZelPlatformSdkManager::Login() {
    for (ZelPlatformSdkBase* tool : AllSdkBase) tool->Login();
}

void ZelPlatformSdkManager::Exit() {
    if (engine::Application::platform() == engine::RuntimePlatform::Editor) return;
    if (AllSdkBase.empty()) {
        PlatformActivity::Finish();
        return;
    }
    for (ZelPlatformSdkBase* tool : AllSdkBase) tool->Exit();
}

void ZelPlatformSdkManager::RequestPermissionIfNecessary() {
    for (ZelPlatformSdkBase* tool : AllSdkBase) tool->RequestPermissionIfNecessary();
}

void ZelPlatformSdkManager::JumpGameCenter() {
    for (ZelPlatformSdkBase* tool : AllSdkBase) tool->JumpGameCenter();
}

void ZelPlatformSdkManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
