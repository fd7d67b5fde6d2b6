/*
 * Sends construction, calls and field access on a handle to JavaRegistry, and answers naming, text
 * and equality from the instance itself.
 */
#include "engine/java/JavaObject.h"

#include <cstdint>
#include <cstdio>

#include "engine/java/JavaRegistry.h"

namespace engine {

JavaObject JavaObject::NewWith(const std::string& pClassName, const JavaArgs& pArgs) {
    return JavaRegistry::Construct(pClassName, pArgs);
}

const std::string& JavaObject::ClassName() const {
    // Static, so the reference returned for a null handle stays valid.
    static const std::string kNone;
    return m_Instance ? m_Instance->ClassName() : kNone;
}

JavaValue JavaObject::CallWith(const std::string& pMethod, const JavaArgs& pArgs) const {
    return JavaRegistry::CallMethod(*this, pMethod, pArgs);
}

JavaValue JavaObject::GetValue(const std::string& pField) const { return JavaRegistry::GetField(*this, pField); }

void JavaObject::Set(const std::string& pField, JavaValue pValue) const {
    JavaRegistry::SetField(*this, pField, std::move(pValue));
}

std::string JavaObject::ToString() const {
    if (!m_Instance) return "null";
    try {
        return Call<std::string>("toString");
    } catch (const JavaException&) {
        return IdentityText();
    }
}

std::string JavaObject::IdentityText() const {
    if (!m_Instance) return "null";
    char address[32];
    // Hexadecimal without a prefix: address 0x1f0 of a com.example.Config gives
    // "com.example.Config@1f0".
    std::snprintf(address, sizeof address, "%jx", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(m_Instance->Address())));
    return m_Instance->ClassName() + "@" + address;
}

bool JavaObject::operator==(const JavaObject& pOther) const {
    if (!m_Instance || !pOther.m_Instance) return !m_Instance && !pOther.m_Instance;
    return m_Instance->Address() == pOther.m_Instance->Address();
}

}  // namespace engine
