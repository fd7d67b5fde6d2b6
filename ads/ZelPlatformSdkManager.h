#pragma once
#include <vector>

#include "app/ZelBasicService.h"

class ZelPlatformSdkBase;

// The store-neutral entry to the store platforms' game SDKs: passes every request to each
// store tool found among its child objects. Lives on the service object. Main thread only.
class ZelPlatformSdkManager : public ZelBasicService {
public:
    // The live manager; null until its service starts, cleared when it is destroyed.
    static inline ZelPlatformSdkManager* Instance = nullptr;

    // The store tools found at InitService, in hierarchy order.
    std::vector<ZelPlatformSdkBase*> AllSdkBase;

    // Becomes Instance, collects the store tools and logs how many there are.
    void InitService() override;
    void Init();
    void Login();
    // On a device: with no store tool the activity finishes (the application closes), else
    // every tool runs its exit flow. In an editor run nothing.
    void Exit();
    void RequestPermissionIfNecessary();
    void JumpGameCenter();

private:
    void OnDestroy() override;
};
