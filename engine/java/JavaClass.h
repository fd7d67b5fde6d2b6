#pragma once
#include <string>
#include <type_traits>
#include <utility>

#include "engine/java/JavaObject.h"
#include "engine/java/JavaValue.h"

namespace engine {

// A Java class by name: its static methods, static fields and constructors. Cheap to make
// and keep; the name is looked up on each call, which throws JavaException when the class,
// member or matching overload is missing.
class JavaClass {
public:
    // The class pName, e.g. "com.example.Sdk" (nested classes as "Outer$Inner").
    explicit JavaClass(std::string pName) : m_Name(std::move(pName)) {}

    const std::string& Name() const { return m_Name; }
    // True when a stand-in is registered under this name.
    bool Exists() const;

    // Calls the static method pMethod; R is the expected return type (void discards it).
    template <class R = JavaValue, class... A>
    R CallStatic(const std::string& pMethod, A&&... pArgs) const {
        if constexpr (std::is_void_v<R>) {
            CallStaticWith(pMethod, JavaValue::List(std::forward<A>(pArgs)...));
        } else {
            return CallStaticWith(pMethod, JavaValue::List(std::forward<A>(pArgs)...)).template AsResultOf<R>(m_Name, pMethod);
        }
    }
    // CallStatic, with the arguments already converted.
    JavaValue CallStaticWith(const std::string& pMethod, const JavaArgs& pArgs) const;

    // Reads the static field pField (of this class or a superclass) as a T.
    template <class T = JavaValue>
    T GetStatic(const std::string& pField) const {
        return GetStaticValue(pField).AsResultOf<T>(m_Name, pField);
    }
    // Writes the static field pField of this class.
    void SetStatic(const std::string& pField, JavaValue pValue) const;

    // new Name(pArgs...).
    template <class... A>
    JavaObject New(A&&... pArgs) const {
        return JavaObject::NewWith(m_Name, JavaValue::List(std::forward<A>(pArgs)...));
    }

private:
    JavaValue GetStaticValue(const std::string& pField) const;

    std::string m_Name;
};

}  // namespace engine
