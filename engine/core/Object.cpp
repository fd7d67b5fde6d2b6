/*
 * Numbers objects as they are constructed and forwards destruction to World, ignoring null and
 * already destroyed objects.
 */
#include "engine/core/Object.h"

#include "engine/core/World.h"

namespace engine {

namespace {
std::uint64_t g_NextInstanceId = 1;
}

Object::Object() : m_InstanceId(g_NextInstanceId++) {}

void Object::Destroy(Object* pObject) {
    if (!pObject || pObject->m_Destroyed || pObject->m_DestroyRequested) return;
    World::Get().RequestDestroy(pObject);
}

void Object::DestroyImmediate(Object* pObject) {
    // A pending Destroy request does not block this one.
    if (!pObject || pObject->m_Destroyed) return;
    World::Get().DestroyNow(pObject);
}

}  // namespace engine
