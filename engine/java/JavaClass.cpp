/*
 * Forwards static calls and field accesses to JavaRegistry under the stored class name; the
 * header's typed templates then convert the JavaValue that comes back to the type asked for.
 */
#include "engine/java/JavaClass.h"

#include "engine/java/JavaRegistry.h"

namespace engine {

bool JavaClass::Exists() const { return JavaRegistry::HasClass(m_Name); }

JavaValue JavaClass::CallStaticWith(const std::string& pMethod, const JavaArgs& pArgs) const {
    return JavaRegistry::CallStatic(m_Name, pMethod, pArgs);
}

void JavaClass::SetStatic(const std::string& pField, JavaValue pValue) const {
    JavaRegistry::SetStatic(m_Name, pField, std::move(pValue));
}

JavaValue JavaClass::GetStaticValue(const std::string& pField) const { return JavaRegistry::GetStatic(m_Name, pField); }

}  // namespace engine
