/*
 * Connects a component to its object and to the World singleton. Name and transform are read
 * through the owning object, while enabling, routines and delayed calls are forwarded to World
 * with this component as the owner. What stays here is the table of named methods: RegisterMethod
 * fills it and CallMethod looks a string up in it.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return m_GameObject ? m_GameObject->transform() : nullptr; }

const std::string& Component::name() const {
    // Static because the function returns a reference, which must stay valid after the call when
    // no object is attached.
    static const std::string none;
    return m_GameObject ? m_GameObject->name() : none;
}

void Component::SetEnabled(bool pEnabled) {
    // Setting the current value again stops here, so World is told of real changes only, and after
    // the new flag is stored.
    if (m_Enabled == pEnabled) return;
    m_Enabled = pEnabled;
    World::Get().OnEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return m_Enabled && m_GameObject && m_GameObject->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine pRoutine) { return World::Get().StartRoutine(this, std::move(pRoutine)); }
void Component::StopRoutine(RoutineHandle pHandle) { World::Get().StopRoutine(this, pHandle); }
void Component::StopAllRoutines() { World::Get().StopAllRoutines(this); }

void Component::RegisterMethod(const std::string& pName, std::function<void()> pMethod) {
    // Both overloads share one table, so this wrapper drops the argument; registering a name again
    // replaces its earlier method.
    m_Methods[pName] = [m = std::move(pMethod)](const std::string&) { m(); };
}

void Component::RegisterMethod(const std::string& pName, std::function<void(const std::string&)> pMethod) {
    m_Methods[pName] = std::move(pMethod);
}

bool Component::HasMethod(const std::string& pName) const { return m_Methods.count(pName) != 0; }

bool Component::CallMethod(const std::string& pName, const std::string& pArgument) {
    auto it = m_Methods.find(pName);
    if (it == m_Methods.end()) return false;
    auto method = it->second;  // the method may re-register itself
    method(pArgument);
    return true;
}

void Component::Invoke(const std::string& pName, float pDelay) { World::Get().Invoke(this, pName, pDelay); }
void Component::CancelInvoke(const std::string& pName) { World::Get().CancelInvoke(this, &pName); }
void Component::CancelInvoke() { World::Get().CancelInvoke(this, nullptr); }
bool Component::IsInvoking(const std::string& pName) const { return World::Get().IsInvoking(this, pName); }

}  // namespace engine
