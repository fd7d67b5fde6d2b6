#pragma once
#include <string>
#include <vector>

#include "engine/java/JavaValue.h"

namespace engine {

// One parameter of a stand-in's declared signature. A value matches when its type is the
// parameter's type exactly; null matches every reference type (String, arrays, objects,
// proxies), and an Object parameter takes any reference. A named parameter narrows objects
// to one class (or its subclasses) and proxies to one interface.
class JavaParam {
public:
    // Any value of pType.
    JavaParam(JavaType pType) : m_Type(pType) {}
    // An instance of pClassName or one of its registered subclasses, or null.
    static JavaParam ObjectOf(std::string pClassName);
    // A proxy implementing pInterfaceName, or null.
    static JavaParam ProxyOf(std::string pInterfaceName);

    JavaType Type() const { return m_Type; }
    // The class or interface name; empty when any will do.
    const std::string& Name() const { return m_Name; }
    // The parameter as in a Java signature: "long[]", "com.example.Config", "proxy com.example.Listener".
    std::string Describe() const;

    bool operator==(const JavaParam& pOther) const = default;

private:
    JavaParam(JavaType pType, std::string pName);

    JavaType m_Type;
    std::string m_Name;
};

// The parameters of one constructor or method overload, in order.
using JavaSignature = std::vector<JavaParam>;

}  // namespace engine
