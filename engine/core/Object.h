#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Base of everything that lives in a scene (objects and components). Destruction is
// requested with Destroy and carried out at the end of the frame; afterwards the object
// reads as destroyed and every Weak reference to it reads as null.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique, increasing id; also gives creation order.
    std::uint64_t GetInstanceID() const { return m_InstanceId; }
    // True once the destruction has been carried out.
    bool IsDestroyed() const { return m_Destroyed; }
    // True from the moment Destroy was requested.
    bool IsDestroyRequested() const { return m_DestroyRequested; }

    // Requests destruction at the end of this frame (of a component or a whole object tree).
    static void Destroy(Object* pObject);
    // Destroys at once (scene unloads, tests). Prefer Destroy in game code.
    static void DestroyImmediate(Object* pObject);

protected:
    friend class World;
    bool m_Destroyed = false;
    bool m_DestroyRequested = false;

private:
    std::uint64_t m_InstanceId;
};

// A weak reference to a scene object or component: reads as null once it is destroyed.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* pObject) {
        if (pObject) m_Ptr = std::static_pointer_cast<T>(pObject->shared_from_this());
    }
    template <class U>
    Weak(const Weak<U>& pOther) : Weak(static_cast<T*>(pOther.Get())) {}

    // The object, or null when it is gone.
    T* Get() const {
        auto p = m_Ptr.lock();
        if (!p || p->IsDestroyed()) return nullptr;
        return p.get();
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Weak& pOther) const { return Get() == pOther.Get(); }
    bool operator==(const T* pOther) const { return Get() == pOther; }
    void Reset() { m_Ptr.reset(); }

private:
    std::weak_ptr<T> m_Ptr;
};

}  // namespace engine
