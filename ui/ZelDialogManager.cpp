/*
 * Creates popups from a template path or a builder, places them at the scene root or on top under
 * uiParent, and records the tracked ones. Tracking hooks the popup's popupCloseEvent; when that
 * fires, OnPopupClosed unhooks and drops the entry, and OnDestroy unhooks whatever is left.
 * existPopupList and m_TrackedNames are parallel lists, so each change to one must be made to the
 * other at the same index. A failed creation returns an empty named object, so callers get
 * something to hold but no popup on it.
 */
#include "ui/ZelDialogManager.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "ui/ZelPopupBase.h"

ZelDialogManager* ZelDialogManager::CreateIn(engine::Transform* pUiParent) {
    // With a manager already live, pUiParent is ignored and the earlier parent stays in use.
    if (Instance) return Instance;
    engine::GameObject* holder = engine::GameObject::Create("ZelDialogManager");
    ZelDialogManager* manager = holder->AddComponent<ZelDialogManager>();
    manager->uiParent = pUiParent;
    // Awake is what sets Instance, so the result depends on the new component having woken by now.
    return Instance;
}

void ZelDialogManager::Awake() {
    if (Instance && Instance != this) {
        // Only the extra component goes, not its object; returning here leaves Instance with the
        // first manager.
        engine::Object::Destroy(this);
        return;
    }
    Instance = this;
    existPopupList.clear();
    m_TrackedNames.clear();
}

void ZelDialogManager::OnDestroy() {
    // Popups that outlive the manager must not call back into it.
    for (auto& entry : existPopupList)
        if (ZelPopupBase* popup = entry.Get()) popup->popupCloseEvent.Remove<&ZelDialogManager::OnPopupClosed>(this);
    existPopupList.clear();
    m_TrackedNames.clear();
    // An extra manager that removed itself in Awake also ends here and must not clear the live
    // one's pointer.
    if (Instance == this) Instance = nullptr;
}

engine::GameObject* ZelDialogManager::CreateNewDialog(const std::string& pPath, bool pNoParent, bool pAddToList) {
    if (pPath.empty()) return engine::GameObject::Create("path is null");
    if (!engine::Resources::HasTemplate(pPath)) return engine::GameObject::Create("prefab is null");
    if (pNoParent) {
        engine::GameObject* copy = engine::Resources::Instantiate(pPath, nullptr);
        if (!copy) return engine::GameObject::Create("prefab is null");
        Track(copy, pPath);
        return copy;
    }
    engine::Transform* parent = uiParent.Get();
    // Not a failure: the popup is still created with a null parent, and tracked if asked.
    if (!parent) engine::Log::Warning("popup \"" + pPath + "\" has no popup parent; placing it at the scene root");
    engine::GameObject* copy = engine::Resources::Instantiate(pPath, parent);
    if (!copy) return engine::GameObject::Create("prefab is null");
    PlaceUnderParent(copy);
    if (pAddToList) Track(copy, pPath);
    return copy;
}

namespace {
// Runs a template builder the way the resources do: a failure yields null instead of throwing.
engine::GameObject* Build(const engine::Resources::TemplateBuilder& pTemplate, engine::Transform* pParent) {
    engine::GameObject* root = nullptr;
    try {
        root = pTemplate(pParent);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("popup template failed to build: ") + e.what());
        return nullptr;
    }
    // A root already marked for destruction counts as a failed build, so it is never placed or
    // tracked.
    if (!root || root->IsDestroyRequested()) return nullptr;
    // A builder may ignore the parent it was given, so the root is moved under it here.
    if (root->transform()->parent() != pParent) root->transform()->SetParent(pParent, false);
    return root;
}
}  // namespace

engine::GameObject* ZelDialogManager::CreateNewDialogNoParent(const engine::Resources::TemplateBuilder& pTemplate,
                                                              bool pAddToList) {
    engine::GameObject* copy = pTemplate ? Build(pTemplate, nullptr) : nullptr;
    if (!copy) return engine::GameObject::Create("target_prefab_is_null");
    // There is no path here, so the object's name stands in as the template name.
    if (pAddToList) Track(copy, copy->name());
    return copy;
}

engine::GameObject* ZelDialogManager::CreateNewDialog(const engine::Resources::TemplateBuilder& pTemplate) {
    engine::GameObject* copy = pTemplate ? Build(pTemplate, uiParent.Get()) : nullptr;
    if (!copy) return engine::GameObject::Create("target_prefab_is_null");
    return PlaceUnderParent(copy);
}

engine::GameObject* ZelDialogManager::PlaceUnderParent(engine::GameObject* pCopy) {
    engine::Transform* t = pCopy->transform();
    t->SetAsLastSibling();
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    t->SetLocalEulerAngles({0, 0, 0});
    // Zero offsets put the edges exactly on the anchors, so a root with anchors from 0 to 1 covers
    // the parent.
    if (auto* rect = pCopy->rectTransform()) rect->SetOffsets({0, 0}, {0, 0});
    return pCopy;
}

void ZelDialogManager::AddToDialogList(engine::GameObject* pPopup) {
    if (pPopup) Track(pPopup, pPopup->name());
}

void ZelDialogManager::Track(engine::GameObject* pPopup, const std::string& pTemplateName) {
    if (!pPopup || pPopup->IsDestroyRequested()) return;
    ZelPopupBase* popup = pPopup->GetComponentInChildren<ZelPopupBase>(true);
    if (!popup) return;
    // A second entry for the same popup would also attach the close handler twice.
    for (auto& entry : existPopupList)
        if (entry == popup) return;
    popup->popupCloseEvent.Add<&ZelDialogManager::OnPopupClosed>(this);
    existPopupList.emplace_back(popup);
    m_TrackedNames.push_back(pTemplateName);
}

void ZelDialogManager::OnPopupClosed(ZelPopupBase* pPopup) {
    // Uses the popup directly, so the event has to be raised while the popup object still exists.
    pPopup->popupCloseEvent.Remove<&ZelDialogManager::OnPopupClosed>(this);
    // The destroyed popup no longer reads through its weak entry, so match by identity and
    // drop entries of popups that went without reporting.
    for (std::size_t i = existPopupList.size(); i-- > 0;) {
        // Walking from the back keeps the unvisited indices valid after an erase. With entries
        // live, dead, closing at 0, 1, 2, erasing 2 and then 1 leaves 0 in place; walking forward
        // would skip the entry that slid into the freed index.
        ZelPopupBase* live = existPopupList[i].Get();
        if (live == pPopup || live == nullptr) {
            existPopupList.erase(existPopupList.begin() + std::ptrdiff_t(i));
            m_TrackedNames.erase(m_TrackedNames.begin() + std::ptrdiff_t(i));
        }
    }
}

bool ZelDialogManager::hasPopup() const {
    for (const auto& entry : existPopupList)
        if (entry.Get()) return true;
    return false;
}

std::vector<std::string> ZelDialogManager::TrackedTemplateNames() const {
    std::vector<std::string> out;
    // Entries whose popup is gone are skipped, so the result can be shorter than existPopupList
    // and its indices need not match.
    for (std::size_t i = 0; i < existPopupList.size(); ++i)
        if (existPopupList[i].Get()) out.push_back(m_TrackedNames[i]);
    return out;
}
