#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Template path of the persistent service object.
inline constexpr const char* ServiceObjectTemplatePath = "ZelServiceObject";

// Builds the persistent service object "ZelServiceObject": the back-key service, the
// ad manager with its ad adapter "UnionAdsControl" as a child, the analytics manager, the
// store-platform SDK manager with its store tool "XiaoMiSdkTool" as a child, and the root
// controller, which wakes last and starts the others.
engine::GameObject* BuildServiceObject(engine::Transform* pParent);
// Registers BuildServiceObject as the template "ZelServiceObject".
void RegisterServiceObjectTemplate();
// Creates the service object unless a root controller lives already (tools and tests that
// start without the boot scene).
void CreateServiceObject();
