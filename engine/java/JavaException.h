#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A failed bridge call: unknown class, member or field, arguments the stand-in rejects, a
// return value of another type than asked for, or an error inside the stand-in. The message
// names the class and member, e.g. "com.example.Sdk.init: no overload accepts (int)".
class JavaException : public std::runtime_error {
public:
    // A failure of pMember ("<init>" for constructors) of pClassName.
    JavaException(std::string pClassName, std::string pMember, std::string pDetail);
    // A failure not yet tied to a call (a value conversion); the bridge adds the names.
    explicit JavaException(std::string pDetail);

    // The class of the failed call; empty when not tied to a call.
    const std::string& ClassName() const { return m_ClassName; }
    // The method, constructor ("<init>") or field of the failed call.
    const std::string& Member() const { return m_Member; }
    // What went wrong, without the names.
    const std::string& Detail() const { return m_Detail; }

    // A copy tied to the call pClassName.pMember, with pPrefix put before the detail.
    JavaException In(const std::string& pClassName, const std::string& pMember,
                     const std::string& pPrefix = "") const;

private:
    std::string m_ClassName;
    std::string m_Member;
    std::string m_Detail;
};

}  // namespace engine
