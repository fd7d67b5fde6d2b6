/*
 * Builds the message of a failed bridge call from class, member and detail, and keeps the parts so
 * the error can be tied to another call later.
 */
#include "engine/java/JavaException.h"

#include <utility>

namespace engine {
namespace {

std::string Message(const std::string& pClassName, const std::string& pMember, const std::string& pDetail) {
    if (pClassName.empty() && pMember.empty()) return pDetail;
    return pClassName + "." + pMember + ": " + pDetail;
}

}  // namespace

// The base class is initialised first, so Message reads the strings before they are moved from.
JavaException::JavaException(std::string pClassName, std::string pMember, std::string pDetail)
    : std::runtime_error(Message(pClassName, pMember, pDetail)),
      m_ClassName(std::move(pClassName)),
      m_Member(std::move(pMember)),
      m_Detail(std::move(pDetail)) {}

JavaException::JavaException(std::string pDetail) : JavaException("", "", std::move(pDetail)) {}

// Builds on m_Detail, not what(), so earlier names are not repeated.
JavaException JavaException::In(const std::string& pClassName, const std::string& pMember,
                                const std::string& pPrefix) const {
    return JavaException(pClassName, pMember, pPrefix + m_Detail);
}

}  // namespace engine
