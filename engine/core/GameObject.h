#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;
class RectTransform;

// A named node of the scene: an active flag, a physics layer, a transform (its first
// component) and further components.
class GameObject : public Object {
public:
    ~GameObject() override;

    // Creates an object under pParent (or at the root of the scene).
    static GameObject* Create(const std::string& pName, Transform* pParent = nullptr);
    // Creates a UI object: its transform is a RectTransform.
    static GameObject* CreateUI(const std::string& pName, Transform* pParent = nullptr);

    const std::string& name() const { return m_Name; }
    void SetName(const std::string& pName) { m_Name = pName; }
    Transform* transform() const { return m_Transform; }
    RectTransform* rectTransform() const;

    int layer() const { return m_Layer; }
    void SetLayer(int pLayer);

    bool activeSelf() const { return m_Active; }
    bool activeInHierarchy() const;
    void SetActive(bool pActive);

    // Survives scene loads (only root objects can).
    void DontDestroyOnLoad();
    bool dontDestroyOnLoad() const { return m_DontDestroyOnLoad; }
    // Scene index the object belongs to.
    int scene() const { return m_Scene; }

    template <class T, class... Args>
    T* AddComponent(Args&&... pArgs) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_shared<T>(std::forward<Args>(pArgs)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (!c->m_DestroyRequested)
                if (auto t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (!c->m_DestroyRequested)
                if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its children depth-first in order.
    template <class T>
    T* GetComponentInChildren(bool pIncludeInactive = false) const {
        auto all = GetComponentsInChildren<T>(pIncludeInactive);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool pIncludeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(pIncludeInactive, [&out](Component* c) {
            if (auto t = dynamic_cast<T*>(c)) out.push_back(t);
        });
        return out;
    }
    // This object first, then its parents upward.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->Parent())
            if (auto t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::shared_ptr<Component>>& components() const { return m_Components; }

    // Calls the named method on every component of this object that has it.
    void SendMessage(const std::string& pMethod, const std::string& pArgument = "");

    // The first active object with this name, in hierarchy order; or one found by a
    // path "Root/Child/..." when it contains slashes.
    static GameObject* Find(const std::string& pNameOrPath);

    GameObject* Parent() const;

private:
    friend class World;
    friend class Transform;
    explicit GameObject(std::string pName);
    void Attach(std::shared_ptr<Component> pComponent);
    void CollectInChildren(bool pIncludeInactive, const std::function<void(Component*)>& pVisit) const;

    std::string m_Name;
    bool m_Active = true;
    int m_Layer = 0;
    bool m_DontDestroyOnLoad = false;
    int m_Scene = 0;
    Transform* m_Transform = nullptr;
    std::vector<std::shared_ptr<Component>> m_Components;
};

}  // namespace engine
