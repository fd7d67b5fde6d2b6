#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/java/JavaInstance.h"
#include "engine/java/JavaValue.h"

namespace engine {

// A handle to one Java instance (a stand-in object of a registered class), or null.
// Copies share the instance. Calls dispatch through JavaRegistry and throw JavaException.
class JavaObject {
public:
    // The null handle.
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<const JavaInstance> pInstance) : m_Instance(std::move(pInstance)) {}

    // A handle to pObject as an instance of pClassName; null when pObject is. Stand-ins use
    // it to hand out objects; As<T> later finds pObject only under the same T.
    template <class T>
    static JavaObject Wrap(std::string pClassName, std::shared_ptr<T> pObject) {
        if (!pObject) return {};
        return JavaObject(std::make_shared<const JavaInstance>(std::move(pClassName), std::move(pObject)));
    }
    // new pClassName(pArgs...), through the constructor whose signature matches the arguments.
    template <class... A>
    static JavaObject New(const std::string& pClassName, A&&... pArgs) {
        return NewWith(pClassName, JavaValue::List(std::forward<A>(pArgs)...));
    }
    // New, with the arguments already converted.
    static JavaObject NewWith(const std::string& pClassName, const JavaArgs& pArgs);

    bool IsNull() const { return !m_Instance; }
    explicit operator bool() const { return m_Instance != nullptr; }
    // The Java class name; empty for null.
    const std::string& ClassName() const;
    const std::shared_ptr<const JavaInstance>& Instance() const { return m_Instance; }
    // The stand-in object when it was wrapped as a T; null otherwise.
    template <class T>
    std::shared_ptr<T> As() const {
        return m_Instance ? m_Instance->As<T>() : nullptr;
    }

    // Calls the instance method pMethod; R is the expected return type (void discards it).
    template <class R = JavaValue, class... A>
    R Call(const std::string& pMethod, A&&... pArgs) const {
        if constexpr (std::is_void_v<R>) {
            CallWith(pMethod, JavaValue::List(std::forward<A>(pArgs)...));
        } else {
            return CallWith(pMethod, JavaValue::List(std::forward<A>(pArgs)...)).template AsResultOf<R>(ClassName(), pMethod);
        }
    }
    // Call, with the arguments already converted.
    JavaValue CallWith(const std::string& pMethod, const JavaArgs& pArgs) const;

    // Reads the instance field pField as a T.
    template <class T = JavaValue>
    T Get(const std::string& pField) const {
        return GetValue(pField).AsResultOf<T>(ClassName(), pField);
    }
    // Writes the instance field pField.
    void Set(const std::string& pField, JavaValue pValue) const;

    // The instance's toString() for log lines: IdentityText() when its class declares none or
    // the call fails, "null" for null. Never throws.
    std::string ToString() const;
    // "ClassName@address", Java's default text of an object.
    std::string IdentityText() const;

    // True when both handles refer to the same stand-in object (or both are null).
    bool operator==(const JavaObject& pOther) const;

private:
    JavaValue GetValue(const std::string& pField) const;

    std::shared_ptr<const JavaInstance> m_Instance;
};

}  // namespace engine
