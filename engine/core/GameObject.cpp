/*
 * Implements scene nodes on top of World, which creates them and is told when their active state
 * or components change. An object counts as active only if it and all its ancestors are, so that
 * answer is worked out by walking up the parents on each call. Searches through children go the
 * other way, depth-first, and pass over anything whose destruction was requested.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string pName) : m_Name(std::move(pName)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& pName, Transform* pParent) {
    return World::Get().NewObject(pName, pParent, false);
}

GameObject* GameObject::CreateUI(const std::string& pName, Transform* pParent) {
    return World::Get().NewObject(pName, pParent, true);
}

// Null for an object whose transform is not a RectTransform.
RectTransform* GameObject::rectTransform() const { return dynamic_cast<RectTransform*>(m_Transform); }

void GameObject::SetLayer(int pLayer) {
    // An out-of-range layer is logged and the previous one kept.
    if (pLayer < 0 || pLayer > 31) {
        Log::Warning("layer out of range 0-31 for " + m_Name + ": " + std::to_string(pLayer));
        return;
    }
    m_Layer = pLayer;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->Parent())
        if (!g->m_Active) return false;
    return true;
}

void GameObject::SetActive(bool pActive) {
    if (m_Active == pActive || m_Destroyed) return;
    // Must be read before the flag changes, since World gets the old hierarchy state to compare
    // with the new one.
    bool was = activeInHierarchy();
    m_Active = pActive;
    World::Get().OnActiveChanged(this, was);
}

void GameObject::DontDestroyOnLoad() {
    if (m_Transform->parent()) {
        Log::Warning("only root objects survive scene loads: " + m_Name);
        return;
    }
    m_DontDestroyOnLoad = true;
}

GameObject* GameObject::Parent() const {
    return m_Transform && m_Transform->parent() ? m_Transform->parent()->gameObject() : nullptr;
}

void GameObject::Attach(std::shared_ptr<Component> pComponent) {
    pComponent->m_GameObject = this;
    // Taken before the move, which leaves pComponent empty. The back pointer is already set when
    // World hears of the component.
    Component* raw = pComponent.get();
    m_Components.push_back(std::move(pComponent));
    World::Get().OnComponentAttached(raw);
}

void GameObject::CollectInChildren(bool pIncludeInactive, const std::function<void(Component*)>& pVisit) const {
    if (!pIncludeInactive && !activeInHierarchy()) return;
    for (auto& c : m_Components)
        if (!c->m_DestroyRequested) pVisit(c.get());
    for (Transform* t : m_Transform->children()) {
        GameObject* g = t->gameObject();
        if (g->m_DestroyRequested) continue;
        // The child's own flag is enough here, because its ancestors were found active on the way
        // down.
        if (!pIncludeInactive && !g->m_Active) continue;
        g->CollectInChildren(pIncludeInactive, pVisit);
    }
}

void GameObject::SendMessage(const std::string& pMethod, const std::string& pArgument) {
    // Iterates over a copy, because a called method may add or remove components; the shared
    // pointers also keep each one alive until the loop ends.
    auto comps = m_Components;
    for (auto& c : comps)
        if (!c->m_DestroyRequested) c->CallMethod(pMethod, pArgument);
}

GameObject* GameObject::Find(const std::string& pNameOrPath) {
    // A slash selects the path lookup, whose result is filtered here so that an inactive object
    // reads as not found.
    if (pNameOrPath.find('/') != std::string::npos) {
        GameObject* g = World::Get().FindByPath(pNameOrPath);
        return g && g->activeInHierarchy() ? g : nullptr;
    }
    return World::Get().FindActiveByName(pNameOrPath);
}

}  // namespace engine
