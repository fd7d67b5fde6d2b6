#pragma once
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/java/JavaException.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaParam.h"
#include "engine/java/JavaValue.h"

namespace engine {

// Handlers for fields of a stand-in class.
using JavaFieldGetter = std::function<JavaValue(const JavaObject& pSelf)>;
using JavaFieldSetter = std::function<void(const JavaObject& pSelf, const JavaValue& pValue)>;

// The process-wide table of stand-in classes, each registered under its Java class name with
// its constructors, static methods, instance methods, fields and static fields. Bridge calls
// (JavaObject, JavaClass) are dispatched here. Thread-safe: handlers are called outside the
// registry's lock, so they may make bridge calls and run on any thread at the same time.
//
// A member registered with a signature takes only arguments matching it (see JavaParam);
// several signatures under one name are overloads, tried in the order they were added. A
// member registered without a signature takes any arguments and checks them itself, e.g.
// with JavaValue::As, which throws JavaException. Handlers return the Java result: anything
// a JavaValue is made from, or nothing for a void method. An exception a handler throws
// reaches the caller as a JavaException naming the class and member.
class JavaRegistry {
public:
    // The stored form of every constructor and method handler.
    using Handler = std::function<JavaValue(const JavaObject& pSelf, const JavaArgs& pArgs)>;
    // The table a handler belongs to.
    enum class MemberKind { Constructor, Static, Method };

    // Makes pClassName known; a non-empty pSuperclass lends it its methods, fields and static
    // members (not constructors), and its instances match parameters of the superclass.
    static void DefineClass(const std::string& pClassName, const std::string& pSuperclass = "");

    // A constructor: pMake(const JavaArgs&) returns the new stand-in as a std::shared_ptr<T>
    // (or an already wrapped JavaObject).
    template <class F>
    static void AddConstructor(const std::string& pClassName, JavaSignature pParams, F pMake) {
        AddHandler(MemberKind::Constructor, pClassName, "<init>", std::move(pParams), Constructor(pClassName, std::move(pMake)));
    }
    // A constructor taking any arguments.
    template <class F>
    static void AddConstructor(const std::string& pClassName, F pMake) {
        AddHandler(MemberKind::Constructor, pClassName, "<init>", std::nullopt, Constructor(pClassName, std::move(pMake)));
    }

    // A static method: pHandler(const JavaArgs&).
    template <class F>
    static void AddStatic(const std::string& pClassName, const std::string& pName, JavaSignature pParams, F pHandler) {
        AddHandler(MemberKind::Static, pClassName, pName, std::move(pParams), Static(std::move(pHandler)));
    }
    // A static method taking any arguments.
    template <class F>
    static void AddStatic(const std::string& pClassName, const std::string& pName, F pHandler) {
        AddHandler(MemberKind::Static, pClassName, pName, std::nullopt, Static(std::move(pHandler)));
    }

    // An instance method: pHandler(T& self, const JavaArgs&), where self is the stand-in
    // object wrapped as a T; with T left as JavaObject, self is the handle itself.
    template <class T = JavaObject, class F>
    static void AddMethod(const std::string& pClassName, const std::string& pName, JavaSignature pParams, F pHandler) {
        AddHandler(MemberKind::Method, pClassName, pName, std::move(pParams), Method<T>(std::move(pHandler)));
    }
    // An instance method taking any arguments.
    template <class T = JavaObject, class F>
    static void AddMethod(const std::string& pClassName, const std::string& pName, F pHandler) {
        AddHandler(MemberKind::Method, pClassName, pName, std::nullopt, Method<T>(std::move(pHandler)));
    }

    // An instance field; without a setter it is final.
    static void AddField(const std::string& pClassName, const std::string& pName, JavaFieldGetter pGetter,
                         JavaFieldSetter pSetter = {});
    // Stores the static field pField of pClassName (making the class known), e.g. a host
    // class's current activity object.
    static void SetStatic(const std::string& pClassName, const std::string& pField, JavaValue pValue);

    static bool HasClass(const std::string& pClassName);
    // Forgets pClassName and everything registered under it.
    static void RemoveClass(const std::string& pClassName);
    // Forgets every class.
    static void Clear();

    // new pClassName(pArgs).
    static JavaObject Construct(const std::string& pClassName, const JavaArgs& pArgs);
    // pClassName.pMethod(pArgs).
    static JavaValue CallStatic(const std::string& pClassName, const std::string& pMethod, const JavaArgs& pArgs);
    // pSelf.pMethod(pArgs).
    static JavaValue CallMethod(const JavaObject& pSelf, const std::string& pMethod, const JavaArgs& pArgs);
    // pClassName.pField.
    static JavaValue GetStatic(const std::string& pClassName, const std::string& pField);
    // pSelf.pField.
    static JavaValue GetField(const JavaObject& pSelf, const std::string& pField);
    // pSelf.pField = pValue.
    static void SetField(const JavaObject& pSelf, const std::string& pField, JavaValue pValue);

private:
    static void AddHandler(MemberKind pKind, const std::string& pClassName, const std::string& pName,
                           std::optional<JavaSignature> pParams, Handler pHandler);

    template <class F, class... A>
    static JavaValue Result(const F& pHandler, A&&... pArgs) {
        if constexpr (std::is_void_v<std::invoke_result_t<const F&, A...>>) {
            pHandler(std::forward<A>(pArgs)...);
            return {};
        } else {
            return JavaValue(pHandler(std::forward<A>(pArgs)...));
        }
    }

    template <class F>
    static Handler Constructor(const std::string& pClassName, F pMake) {
        return [pClassName, make = std::move(pMake)](const JavaObject&, const JavaArgs& pArgs) -> JavaValue {
            if constexpr (std::is_same_v<std::invoke_result_t<const F&, const JavaArgs&>, JavaObject>) {
                return make(pArgs);
            } else {
                return JavaObject::Wrap(pClassName, make(pArgs));
            }
        };
    }

    template <class F>
    static Handler Static(F pHandler) {
        return [handler = std::move(pHandler)](const JavaObject&, const JavaArgs& pArgs) { return Result(handler, pArgs); };
    }

    template <class T, class F>
    static Handler Method(F pHandler) {
        return [handler = std::move(pHandler)](const JavaObject& pSelf, const JavaArgs& pArgs) {
            if constexpr (std::is_same_v<T, JavaObject>) {
                return Result(handler, pSelf, pArgs);
            } else {
                auto self = pSelf.As<T>();
                if (!self) throw JavaException("the instance is not the stand-in type this method was registered for");
                return Result(handler, *self, pArgs);
            }
        };
    }
};

}  // namespace engine
