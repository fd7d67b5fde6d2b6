#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class ZelPopupBase;

// Creates popups from templates, on top of those already open, and keeps the list of the
// tracked open ones. One live instance per game scene, reached through Instance.
//
// Failures never throw: an empty path, a missing template or no template given yields a new
// empty object named "path is null", "prefab is null" or "target_prefab_is_null", which is
// not tracked.
class ZelDialogManager : public engine::Component {
public:
    // The live manager; null until one wakes, cleared when it is destroyed.
    static inline ZelDialogManager* Instance = nullptr;

    // Camera that renders the popup layer.
    engine::Weak<engine::Camera> UiCamera;
    // Parent under which popups are placed.
    engine::Weak<engine::Transform> uiParent;
    // Camera and parent for screen content; not read by the manager.
    engine::Weak<engine::Camera> ScreenCamera;
    engine::Weak<engine::Transform> ScreenParent;
    // Tracked open popups, oldest first. A popup leaves when its object is destroyed (an entry
    // of a popup destroyed without reporting it reads as null and is not counted).
    std::vector<engine::Weak<ZelPopupBase>> existPopupList;

    // Creates the manager on a new root object "ZelDialogManager" of the current scene, placing
    // popups under pUiParent; returns the live manager (the earlier one if there already is one).
    static ZelDialogManager* CreateIn(engine::Transform* pUiParent);

    // A copy of the template at pPath: at the scene root and always tracked with pNoParent,
    // otherwise as the last child of uiParent filling it, tracked when pAddToList. Returns its root.
    engine::GameObject* CreateNewDialog(const std::string& pPath, bool pNoParent, bool pAddToList);
    // CreateNewDialog(pPath, pNoParent, true) and the T on the new root; null when it has none.
    template <class T>
    T* CreatePopup(const std::string& pPath, bool pNoParent = false) {
        engine::GameObject* root = CreateNewDialog(pPath, pNoParent, true);
        return root ? root->template GetComponent<T>() : nullptr;
    }
    // A copy of pTemplate at the scene root, tracked when pAddToList.
    engine::GameObject* CreateNewDialogNoParent(const engine::Resources::TemplateBuilder& pTemplate, bool pAddToList);
    // A copy of pTemplate as the last child of uiParent, filling it; not tracked.
    engine::GameObject* CreateNewDialog(const engine::Resources::TemplateBuilder& pTemplate);
    // Tracks the first popup on pPopup or its descendants; nothing when there is none or it is
    // already tracked.
    void AddToDialogList(engine::GameObject* pPopup);
    // True while at least one tracked popup exists.
    bool hasPopup() const;
    // Template path of every tracked popup, oldest first (the object's name when it was not
    // made from a path).
    std::vector<std::string> TrackedTemplateNames() const;

private:
    void Awake() override;
    void OnDestroy() override;
    // Close handler attached to every tracked popup's popupCloseEvent.
    void OnPopupClosed(ZelPopupBase* pPopup);
    // Makes pCopy the last child of uiParent, at its origin and stretched over it.
    engine::GameObject* PlaceUnderParent(engine::GameObject* pCopy);
    void Track(engine::GameObject* pPopup, const std::string& pTemplateName);

    // Template name of each entry of existPopupList, at the same index.
    std::vector<std::string> m_TrackedNames;
};
