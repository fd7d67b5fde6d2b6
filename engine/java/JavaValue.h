#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/java/JavaException.h"
#include "engine/java/JavaInstance.h"

namespace engine {

class JavaObject;
class JavaProxy;
class JavaValue;

// The kinds of value that cross the bridge, named after the Java types they stand for.
enum class JavaType { Null, Bool, Int, Long, Float, Double, String, IntArray, LongArray, FloatArray, StringArray, Object, Proxy };

// Arguments of one bridge call, in order.
using JavaArgs = std::vector<JavaValue>;

namespace javadetail {

template <class T>
constexpr bool IsCharType = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
                            std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;
// Integers that convert to a Java int or long; bool and character types do not.
template <class T>
concept Integer = std::is_integral_v<T> && !std::is_same_v<T, bool> && !IsCharType<T>;
template <class T>
concept SignedInteger = Integer<T> && std::is_signed_v<T>;

template <class T>
struct VectorTraits : std::false_type {};
template <class E>
struct VectorTraits<std::vector<E>> : std::true_type {
    using Element = E;
};

template <class>
constexpr bool AlwaysFalse = false;

}  // namespace javadetail

// One typed argument or return value of a bridge call. Types are exact, as in a Java
// signature: a C++ int is a Java int, a 64-bit integer a long; there is no widening.
class JavaValue {
public:
    // Java null.
    JavaValue() = default;
    JavaValue(std::nullptr_t) {}
    template <class B>
        requires std::same_as<B, bool>
    JavaValue(B pValue) : m_Data(pValue) {}
    // Signed integers of up to 32 bits become int, 64-bit ones long.
    template <javadetail::Integer I>
    JavaValue(I pValue) {
        static_assert(std::is_signed_v<I>, "Java has no unsigned types: cast to a signed integer");
        static_assert(sizeof(I) <= 8);
        if constexpr (sizeof(I) <= 4) {
            m_Data = static_cast<std::int32_t>(pValue);
        } else {
            m_Data = static_cast<std::int64_t>(pValue);
        }
    }
    JavaValue(float pValue) : m_Data(pValue) {}
    JavaValue(double pValue) : m_Data(pValue) {}
    // A String; a null pointer is Java null.
    JavaValue(const char* pValue);
    JavaValue(std::string pValue) : m_Data(std::move(pValue)) {}
    JavaValue(std::string_view pValue) : m_Data(std::string(pValue)) {}
    // int[] from 32-bit elements, long[] from 64-bit ones.
    template <javadetail::SignedInteger I>
    JavaValue(const std::vector<I>& pValues) {
        if constexpr (sizeof(I) <= 4) {
            m_Data = std::vector<std::int32_t>(pValues.begin(), pValues.end());
        } else {
            m_Data = std::vector<std::int64_t>(pValues.begin(), pValues.end());
        }
    }
    JavaValue(std::vector<float> pValues) : m_Data(std::move(pValues)) {}
    JavaValue(std::vector<std::string> pValues) : m_Data(std::move(pValues)) {}
    // A bridge object; a null handle is Java null.
    JavaValue(const JavaObject& pObject);
    // A listener proxy; a null pointer is Java null.
    JavaValue(std::shared_ptr<JavaProxy> pProxy);
    template <class P>
        requires(!std::is_same_v<P, JavaProxy> && std::is_convertible_v<P*, JavaProxy*>)
    JavaValue(std::shared_ptr<P> pProxy) : JavaValue(std::shared_ptr<JavaProxy>(std::move(pProxy))) {}

    JavaType Type() const { return static_cast<JavaType>(m_Data.index()); }
    bool IsNull() const { return Type() == JavaType::Null; }
    // The Java name of a type: "int", "long[]", "String"; "object" and "proxy" for references.
    static std::string_view TypeName(JavaType pType);
    // This value's type for messages: the class name of an object, "proxy <interface>" of a proxy.
    std::string Describe() const;
    // "(long[], int)": the types of pArgs for messages.
    static std::string Describe(const JavaArgs& pArgs);

    // The value as T (bool, int, a 64-bit integer, float, double, std::string, a vector of
    // those, JavaObject, std::shared_ptr<JavaProxy> or JavaValue). Throws JavaException when
    // the Java type differs. Null reads as an empty string or array, a null object or proxy.
    template <class T>
    T As() const;
    // As, with a failure reported as the return value of pClassName.pMember.
    template <class T>
    T AsResultOf(const std::string& pClassName, const std::string& pMember) const;

    // The object this value refers to; null unless Type() is Object.
    std::shared_ptr<const JavaInstance> Instance() const;
    // The proxy this value refers to; null unless Type() is Proxy.
    std::shared_ptr<JavaProxy> Proxy() const;

    // Converts each argument as the constructors above do.
    template <class... A>
    static JavaArgs List(A&&... pArgs) {
        JavaArgs args;
        args.reserve(sizeof...(A));
        (args.emplace_back(std::forward<A>(pArgs)), ...);
        return args;
    }

    // Same type and value; objects and proxies are equal when they are the same instance.
    bool operator==(const JavaValue& pOther) const;

private:
    // Alternatives in the order of JavaType.
    using Data = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                              std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<float>,
                              std::vector<std::string>, std::shared_ptr<const JavaInstance>, std::shared_ptr<JavaProxy>>;

    template <class T>
    const T& Expect(JavaType pType) const {
        if (const T* value = std::get_if<T>(&m_Data)) return *value;
        ThrowMismatch(pType);
    }
    [[noreturn]] void ThrowMismatch(JavaType pExpected) const;

    Data m_Data;
};

template <class T>
T JavaValue::As() const {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, JavaValue>) {
        return *this;
    } else if constexpr (std::is_same_v<U, bool>) {
        return Expect<bool>(JavaType::Bool);
    } else if constexpr (javadetail::SignedInteger<U> && sizeof(U) == 4) {
        return Expect<std::int32_t>(JavaType::Int);
    } else if constexpr (javadetail::SignedInteger<U> && sizeof(U) == 8) {
        return static_cast<U>(Expect<std::int64_t>(JavaType::Long));
    } else if constexpr (std::is_same_v<U, float>) {
        return Expect<float>(JavaType::Float);
    } else if constexpr (std::is_same_v<U, double>) {
        return Expect<double>(JavaType::Double);
    } else if constexpr (std::is_same_v<U, std::string>) {
        return IsNull() ? U() : Expect<std::string>(JavaType::String);
    } else if constexpr (javadetail::VectorTraits<U>::value) {
        using E = typename javadetail::VectorTraits<U>::Element;
        if (IsNull()) return U();
        if constexpr (javadetail::SignedInteger<E> && sizeof(E) == 4) {
            const auto& values = Expect<std::vector<std::int32_t>>(JavaType::IntArray);
            return U(values.begin(), values.end());
        } else if constexpr (javadetail::SignedInteger<E> && sizeof(E) == 8) {
            const auto& values = Expect<std::vector<std::int64_t>>(JavaType::LongArray);
            return U(values.begin(), values.end());
        } else if constexpr (std::is_same_v<E, float>) {
            return Expect<std::vector<float>>(JavaType::FloatArray);
        } else if constexpr (std::is_same_v<E, std::string>) {
            return Expect<std::vector<std::string>>(JavaType::StringArray);
        } else {
            static_assert(javadetail::AlwaysFalse<T>, "no Java array type for this element type");
        }
    } else if constexpr (std::is_same_v<U, JavaObject>) {
        return IsNull() ? U() : U(Expect<std::shared_ptr<const JavaInstance>>(JavaType::Object));
    } else if constexpr (std::is_same_v<U, std::shared_ptr<JavaProxy>>) {
        return IsNull() ? U() : Expect<std::shared_ptr<JavaProxy>>(JavaType::Proxy);
    } else {
        static_assert(javadetail::AlwaysFalse<T>, "no Java type for this C++ type");
    }
}

template <class T>
T JavaValue::AsResultOf(const std::string& pClassName, const std::string& pMember) const {
    try {
        return As<T>();
    } catch (const JavaException& e) {
        throw e.In(pClassName, pMember, "return value: ");
    }
}

}  // namespace engine
