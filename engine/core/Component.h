#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;

// A piece of behaviour attached to a GameObject. The engine calls the steps below at
// fixed moments of the frame (see World). Steps of a component run only while it is
// enabled and its object is active in the hierarchy, except Awake and OnDestroy.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return m_GameObject; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool pEnabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Creation step: once, when the object is first active with this component.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // First-frame step: once, before the first Update.
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool pPaused) {}
    virtual void OnApplicationQuit() {}

    // Starts a routine owned by this component; it first runs at once up to its first wait.
    // Returns a null handle (and logs) when this component's object is inactive.
    RoutineHandle StartRoutine(Routine pRoutine);
    void StopRoutine(RoutineHandle pHandle);
    void StopAllRoutines();

    // Methods reachable by name (delayed calls, animation events, messages).
    void RegisterMethod(const std::string& pName, std::function<void()> pMethod);
    void RegisterMethod(const std::string& pName, std::function<void(const std::string&)> pMethod);
    bool HasMethod(const std::string& pName) const;
    // Calls the named method; false when there is none.
    bool CallMethod(const std::string& pName, const std::string& pArgument = "");

    // Calls the named method after pDelay seconds of game time.
    void Invoke(const std::string& pName, float pDelay);
    void CancelInvoke(const std::string& pName);
    void CancelInvoke();
    bool IsInvoking(const std::string& pName) const;

private:
    friend class GameObject;
    friend class World;
    GameObject* m_GameObject = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnableCalled = false;
    std::map<std::string, std::function<void(const std::string&)>> m_Methods;
};

}  // namespace engine
