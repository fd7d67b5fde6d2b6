/*
 * Builds parameters and renders them as text, which the registry puts in its error when no
 * overload fits a call.
 */
#include "engine/java/JavaParam.h"

#include <utility>

namespace engine {

JavaParam::JavaParam(JavaType pType, std::string pName) : m_Type(pType), m_Name(std::move(pName)) {}

JavaParam JavaParam::ObjectOf(std::string pClassName) { return JavaParam(JavaType::Object, std::move(pClassName)); }

JavaParam JavaParam::ProxyOf(std::string pInterfaceName) { return JavaParam(JavaType::Proxy, std::move(pInterfaceName)); }

std::string JavaParam::Describe() const {
    // Without a name the bare type is shown, such as "long[]".
    if (m_Name.empty()) return std::string(JavaValue::TypeName(m_Type));
    return m_Type == JavaType::Proxy ? "proxy " + m_Name : m_Name;
}

}  // namespace engine
