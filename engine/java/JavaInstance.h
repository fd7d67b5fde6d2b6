#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace engine {

// The C++ object standing in for one Java instance, with the Java class it belongs to.
// Shared by every handle to that instance.
class JavaInstance {
public:
    // pObject (not null) stands in for an instance of the Java class pClassName.
    template <class T>
    JavaInstance(std::string pClassName, std::shared_ptr<T> pObject)
        : m_ClassName(std::move(pClassName)),
          m_Type(typeid(T)),
          m_Object(std::const_pointer_cast<std::remove_const_t<T>>(std::move(pObject))) {}

    // The Java class name, e.g. "com.example.Config".
    const std::string& ClassName() const { return m_ClassName; }
    // Identity of the stand-in object: two handles are the same Java instance when equal.
    const void* Address() const { return m_Object.get(); }
    // The stand-in object when it was wrapped as a T; null otherwise.
    template <class T>
    std::shared_ptr<T> As() const {
        if (m_Type != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<T>(m_Object);
    }

private:
    std::string m_ClassName;
    std::type_index m_Type;
    std::shared_ptr<void> m_Object;
};

}  // namespace engine
