/*
 * Implements the parts of JavaValue that need the full JavaObject and JavaProxy types. The
 * variant's index doubles as the JavaType, so null pointers and handles must leave m_Data empty:
 * code that sees the type Object or Proxy dereferences the pointer without checking it.
 */
#include "engine/java/JavaValue.h"

#include "engine/java/JavaObject.h"
#include "engine/java/JavaProxy.h"

namespace engine {

JavaValue::JavaValue(const char* pValue) {
    if (pValue) m_Data = std::string(pValue);
}

JavaValue::JavaValue(const JavaObject& pObject) {
    if (pObject.Instance()) m_Data = pObject.Instance();
}

JavaValue::JavaValue(std::shared_ptr<JavaProxy> pProxy) {
    if (pProxy) m_Data = std::move(pProxy);
}

std::string_view JavaValue::TypeName(JavaType pType) {
    switch (pType) {
        case JavaType::Null: return "null";
        case JavaType::Bool: return "boolean";
        case JavaType::Int: return "int";
        case JavaType::Long: return "long";
        case JavaType::Float: return "float";
        case JavaType::Double: return "double";
        case JavaType::String: return "String";
        case JavaType::IntArray: return "int[]";
        case JavaType::LongArray: return "long[]";
        case JavaType::FloatArray: return "float[]";
        case JavaType::StringArray: return "String[]";
        case JavaType::Object: return "object";
        case JavaType::Proxy: return "proxy";
    }
    // Reached only for a value outside the enumeration.
    return "unknown";
}

std::string JavaValue::Describe() const {
    if (auto object = Instance()) return object->ClassName();
    if (auto proxy = Proxy()) return "proxy " + proxy->InterfaceName();
    return std::string(TypeName(Type()));
}

std::string JavaValue::Describe(const JavaArgs& pArgs) {
    std::string text = "(";
    for (size_t i = 0; i < pArgs.size(); ++i) {
        if (i > 0) text += ", ";
        text += pArgs[i].Describe();
    }
    return text + ")";
}

std::shared_ptr<const JavaInstance> JavaValue::Instance() const {
    // get_if gives null for another type where std::get would throw, so Describe can probe a value
    // of any type.
    if (auto object = std::get_if<std::shared_ptr<const JavaInstance>>(&m_Data)) return *object;
    return nullptr;
}

std::shared_ptr<JavaProxy> JavaValue::Proxy() const {
    if (auto proxy = std::get_if<std::shared_ptr<JavaProxy>>(&m_Data)) return *proxy;
    return nullptr;
}

bool JavaValue::operator==(const JavaValue& pOther) const {
    if (Type() == JavaType::Object && pOther.Type() == JavaType::Object) {
        // Two JavaInstance records with the same address count as one object, which comparing the
        // shared pointers would miss.
        return Instance()->Address() == pOther.Instance()->Address();
    }
    // The variant compares types before values, so int 1 and long 1 differ. Proxies compare by
    // pointer.
    return m_Data == pOther.m_Data;
}

void JavaValue::ThrowMismatch(JavaType pExpected) const {
    // Names no class or member; the registry's Guarded or AsResultOf adds them. Reading a long as
    // an int gives "expected int, got long".
    throw JavaException("expected " + std::string(TypeName(pExpected)) + ", got " + Describe());
}

}  // namespace engine
