#include "engine/java/JavaRegistry.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "engine/java/JavaProxy.h"

namespace engine {
namespace {

using Handler = JavaRegistry::Handler;

struct Overload {
    std::optional<JavaSignature> params;  // none: any arguments
    Handler handler;
};

struct Field {
    JavaFieldGetter get;
    // Empty for a final field; SetField tests this before calling it.
    JavaFieldSetter set;
};

// Holds only what was registered for the class itself. Inherited members are not copied in; WalkUp
// finds them at call time.
struct ClassEntry {
    // Empty at the top of a chain. Being a name and not a pointer, it cannot dangle when the
    // superclass is removed.
    std::string superclass;
    std::vector<Overload> constructors;
    std::map<std::string, std::vector<Overload>> statics;
    std::map<std::string, std::vector<Overload>> methods;
    std::map<std::string, Field> fields;
    std::map<std::string, JavaValue> staticFields;
};

struct RegistryState {
    std::shared_mutex mutex;
    std::unordered_map<std::string, ClassEntry> classes;
};

RegistryState& State() {
    // Built on first use, so registrations made during static initialization find it ready.
    static RegistryState s;
    return s;
}

// Superclass chains longer than this are taken for a loop in the registrations.
constexpr int kMaxDepth = 32;

// The result points into the table, so it may be used only while the caller holds the lock.
const ClassEntry* FindClass(const RegistryState& pState, const std::string& pClassName) {
    auto it = pState.classes.find(pClassName);
    return it == pState.classes.end() ? nullptr : &it->second;
}

// Calls pVisit on pEntry and each superclass entry until it returns true.
template <class F>
bool WalkUp(const RegistryState& pState, const ClassEntry* pEntry, F pVisit) {
    // If A extends B and B extends A, the walk visits 32 entries and gives up instead of running
    // forever.
    for (int depth = 0; pEntry && depth < kMaxDepth; ++depth) {
        if (pVisit(*pEntry)) return true;
        if (pEntry->superclass.empty()) break;
        // A superclass that was never registered gives null, which ends the walk as if the chain
        // stopped there.
        pEntry = FindClass(pState, pEntry->superclass);
    }
    return false;
}

bool IsSubclass(const RegistryState& pState, const std::string& pClassName, const std::string& pBase) {
    // Equal names match without a table lookup, so this holds even for a class that is not
    // registered.
    if (pClassName == pBase) return true;
    // Compares the superclass name in each entry, so pBase itself need not be registered. With C
    // extending B and B extending A, C's entry names B, then B's entry names A, and C counts as a
    // subclass of A.
    return WalkUp(pState, FindClass(pState, pClassName), [&](const ClassEntry& pEntry) { return pEntry.superclass == pBase; });
}

bool IsPrimitive(JavaType pType) {
    return pType == JavaType::Bool || pType == JavaType::Int || pType == JavaType::Long || pType == JavaType::Float ||
           pType == JavaType::Double;
}

bool Accepts(const RegistryState& pState, const JavaParam& pParam, const JavaValue& pValue) {
    JavaType type = pValue.Type();
    // Null has to be settled first: its type equals no reference type, so the comparisons below
    // would refuse it for a String or a named class.
    if (type == JavaType::Null) return !IsPrimitive(pParam.Type());
    if (pParam.Type() == JavaType::Object) {
        // Strings, arrays and proxies fit an unnamed object parameter. An int does not, as there
        // is no boxing.
        if (pParam.Name().empty()) return !IsPrimitive(type);
        return type == JavaType::Object && IsSubclass(pState, pValue.Instance()->ClassName(), pParam.Name());
    }
    if (type != pParam.Type()) return false;
    // Interface names must be equal; unlike classes, interfaces have no chain to walk.
    if (type == JavaType::Proxy && !pParam.Name().empty()) return pValue.Proxy()->InterfaceName() == pParam.Name();
    return true;
}

bool Accepts(const RegistryState& pState, const Overload& pOverload, const JavaArgs& pArgs) {
    if (!pOverload.params) return true;
    const JavaSignature& params = *pOverload.params;
    if (params.size() != pArgs.size()) return false;
    for (size_t i = 0; i < params.size(); ++i) {
        if (!Accepts(pState, params[i], pArgs[i])) return false;
    }
    return true;
}

std::string Describe(const std::optional<JavaSignature>& pParams) {
    if (!pParams) return "(...)";
    std::string text = "(";
    for (size_t i = 0; i < pParams->size(); ++i) {
        if (i > 0) text += ", ";
        text += (*pParams)[i].Describe();
    }
    return text + ")";
}

using Kind = JavaRegistry::MemberKind;

// Returns null when nothing is registered under the name. Constructors share one list, so pName is
// ignored for them.
const std::vector<Overload>* Overloads(const ClassEntry& pEntry, Kind pKind, const std::string& pName) {
    if (pKind == Kind::Constructor) return pEntry.constructors.empty() ? nullptr : &pEntry.constructors;
    const auto& members = pKind == Kind::Static ? pEntry.statics : pEntry.methods;
    auto it = members.find(pName);
    return it == members.end() ? nullptr : &it->second;
}

// The handler is a copy, so it outlives the lock. When it is missing, an empty declared list means
// the name is unknown, and a filled one means that every overload refused the arguments.
struct Lookup {
    std::optional<Handler> handler;
    std::vector<std::string> declared;  // signatures seen under the name, for the error
};

// Finds the first overload of pName accepting pArgs, in pEntry and then (except for
// constructors) its superclasses.
Lookup Resolve(const RegistryState& pState, const ClassEntry& pEntry, Kind pKind, const std::string& pName,
               const JavaArgs& pArgs) {
    Lookup found;
    auto visit = [&](const ClassEntry& pClass) {
        const auto* overloads = Overloads(pClass, pKind, pName);
        if (!overloads) return false;
        // The first fit wins, with no ranking by closeness: if an unnamed Object overload was
        // added before a String one, a string goes to the Object one. When no overload here fits,
        // the walk goes on, so a superclass overload can still take the call.
        for (const auto& overload : *overloads) {
            if (Accepts(pState, overload, pArgs)) {
                found.handler = overload.handler;
                return true;
            }
            found.declared.push_back(Describe(overload.params));
        }
        return false;
    };
    if (pKind == Kind::Constructor) {
        // Walking up here would let a superclass constructor answer for the subclass and make an
        // instance of the wrong class.
        visit(pEntry);
    } else {
        WalkUp(pState, &pEntry, visit);
    }
    return found;
}

[[noreturn]] void ThrowNoMatch(const std::string& pClassName, const std::string& pName, Kind pKind, const Lookup& pLookup,
                               const JavaArgs& pArgs) {
    if (pLookup.declared.empty()) {
        throw JavaException(pClassName, pName, pKind == Kind::Constructor ? "no constructor" : "method not found");
    }
    std::string declared;
    // A string passed where (int) and (long) are declared gives "no overload accepts (String);
    // declared (int) | (long)".
    for (const auto& signature : pLookup.declared) declared += (declared.empty() ? "" : " | ") + signature;
    throw JavaException(pClassName, pName, "no overload accepts " + JavaValue::Describe(pArgs) + "; declared " + declared);
}

// Runs a stand-in's code for pClassName.pName, turning whatever it throws into a JavaException
// that names the call (unless it already names one: an inner bridge call that failed).
template <class F>
auto Guarded(const std::string& pClassName, const std::string& pName, F&& pRun) -> decltype(pRun()) {
    try {
        // The return type follows pRun, so a setter call that returns nothing works here too.
        return pRun();
    } catch (const JavaException& e) {
        // Exceptions from JavaValue::As in a handler carry no names yet, so this call's names are
        // added.
        if (e.ClassName().empty() && e.Member().empty()) throw e.In(pClassName, pName);
        throw;
    } catch (const std::exception& e) {
        throw JavaException(pClassName, pName, std::string("stand-in threw: ") + e.what());
    } catch (...) {
        throw JavaException(pClassName, pName, "stand-in threw an unknown exception");
    }
}

// The search starts at pClassName, and errors name that class even if the handler came from a
// superclass. Constructors and static methods get a null pSelf.
JavaValue Dispatch(Kind pKind, const std::string& pClassName, const std::string& pName, const JavaObject& pSelf,
                   const JavaArgs& pArgs) {
    auto& s = State();
    Handler handler;
    {
        std::shared_lock lock(s.mutex);
        const ClassEntry* entry = FindClass(s, pClassName);
        if (!entry) throw JavaException(pClassName, pName, "class not found");
        Lookup lookup = Resolve(s, *entry, pKind, pName, pArgs);
        if (!lookup.handler) {
            // Every Java object has a text form, stand-in or not.
            if (pKind == Kind::Method && pName == "toString" && pArgs.empty() && lookup.declared.empty()) {
                // Used only if the chain has no toString at all. One declared with other
                // parameters leads to the no-match error instead.
                return pSelf.IdentityText();
            }
            ThrowNoMatch(pClassName, pName, pKind, lookup, pArgs);
        }
        handler = std::move(*lookup.handler);
    }
    // The lock is released by now. std::shared_mutex is not recursive, so a handler that
    // registered a class while it was held would deadlock.
    return Guarded(pClassName, pName, [&] { return handler(pSelf, pArgs); });
}

// Returns a pointer into the table, so callers copy the getter or setter they need before
// unlocking. The class nearest to pClassName wins, which lets a subclass field hide an inherited
// one.
const Field* FindField(const RegistryState& pState, const std::string& pClassName, const std::string& pField) {
    const ClassEntry* entry = FindClass(pState, pClassName);
    if (!entry) throw JavaException(pClassName, pField, "class not found");
    const Field* found = nullptr;
    WalkUp(pState, entry, [&](const ClassEntry& pClass) {
        auto it = pClass.fields.find(pField);
        if (it != pClass.fields.end()) found = &it->second;
        return found != nullptr;
    });
    if (!found) throw JavaException(pClassName, pField, "field not found");
    return found;
}

void RequireObject(const JavaObject& pSelf, const std::string& pName) {
    if (pSelf.IsNull()) throw JavaException("null", pName, "called on a null object");
}

}  // namespace

void JavaRegistry::DefineClass(const std::string& pClassName, const std::string& pSuperclass) {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    // Defining a known class again replaces its superclass but keeps its registered members.
    s.classes[pClassName].superclass = pSuperclass;
}

void JavaRegistry::AddHandler(Kind pKind, const std::string& pClassName, const std::string& pName,
                              std::optional<JavaSignature> pParams, Handler pHandler) {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    // Creates the entry if needed, so members may be added before DefineClass or without it.
    ClassEntry& entry = s.classes[pClassName];
    std::vector<Overload>& overloads = pKind == Kind::Constructor ? entry.constructors
                                       : pKind == Kind::Static    ? entry.statics[pName]
                                                                  : entry.methods[pName];
    for (auto& overload : overloads) {
        // The same signature replaces the handler in place and keeps its position in the order.
        // Two absent signatures also compare equal, so a name has at most one overload taking any
        // arguments.
        if (overload.params == pParams) {
            overload.handler = std::move(pHandler);
            return;
        }
    }
    // Declared signatures are tried before the one taking any arguments.
    auto at = overloads.end();
    if (pParams) {
        // With (int) and (...) stored, adding (String) gives (int), (String), (...). Placed after
        // (...), it would never be reached.
        at = std::find_if(overloads.begin(), overloads.end(), [](const Overload& pOverload) { return !pOverload.params; });
    }
    overloads.insert(at, Overload{std::move(pParams), std::move(pHandler)});
}

void JavaRegistry::AddField(const std::string& pClassName, const std::string& pName, JavaFieldGetter pGetter,
                            JavaFieldSetter pSetter) {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    // Replaces getter and setter together, so adding a field again without a setter makes it
    // final.
    s.classes[pClassName].fields[pName] = Field{std::move(pGetter), std::move(pSetter)};
}

void JavaRegistry::SetStatic(const std::string& pClassName, const std::string& pField, JavaValue pValue) {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    // Stored on the named class itself. If a superclass has a static field of this name, its value
    // stays and is hidden for this class.
    s.classes[pClassName].staticFields[pField] = std::move(pValue);
}

bool JavaRegistry::HasClass(const std::string& pClassName) {
    auto& s = State();
    std::shared_lock lock(s.mutex);
    return FindClass(s, pClassName) != nullptr;
}

void JavaRegistry::RemoveClass(const std::string& pClassName) {
    auto& s = State();
    // The entry's handlers may hold objects whose destructors make bridge calls: drop it unlocked.
    ClassEntry removed;
    std::unique_lock lock(s.mutex);
    auto it = s.classes.find(pClassName);
    if (it == s.classes.end()) return;
    removed = std::move(it->second);
    s.classes.erase(it);
    lock.unlock();
}

void JavaRegistry::Clear() {
    auto& s = State();
    // Declared before the lock and swapped in, so the handlers are destroyed after unlocking, as
    // in RemoveClass.
    std::unordered_map<std::string, ClassEntry> removed;
    std::unique_lock lock(s.mutex);
    removed.swap(s.classes);
    lock.unlock();
}

JavaObject JavaRegistry::Construct(const std::string& pClassName, const JavaArgs& pArgs) {
    JavaValue made = Dispatch(Kind::Constructor, pClassName, "<init>", JavaObject(), pArgs);
    // A maker that returns a null JavaObject arrives here as Java null, so callers get an
    // exception and not a null handle.
    if (made.Type() != JavaType::Object) throw JavaException(pClassName, "<init>", "the constructor made no instance");
    return made.As<JavaObject>();
}

JavaValue JavaRegistry::CallStatic(const std::string& pClassName, const std::string& pMethod, const JavaArgs& pArgs) {
    return Dispatch(Kind::Static, pClassName, pMethod, JavaObject(), pArgs);
}

JavaValue JavaRegistry::CallMethod(const JavaObject& pSelf, const std::string& pMethod, const JavaArgs& pArgs) {
    RequireObject(pSelf, pMethod);
    // Starting from the object's own class is what lets a subclass method override an inherited
    // one.
    return Dispatch(Kind::Method, pSelf.ClassName(), pMethod, pSelf, pArgs);
}

JavaValue JavaRegistry::GetStatic(const std::string& pClassName, const std::string& pField) {
    auto& s = State();
    std::shared_lock lock(s.mutex);
    const ClassEntry* entry = FindClass(s, pClassName);
    if (!entry) throw JavaException(pClassName, pField, "class not found");
    const JavaValue* found = nullptr;
    WalkUp(s, entry, [&](const ClassEntry& pClass) {
        auto it = pClass.staticFields.find(pField);
        if (it != pClass.staticFields.end()) found = &it->second;
        return found != nullptr;
    });
    if (!found) throw JavaException(pClassName, pField, "static field not found");
    // The copy is made while the lock is still held, because SetStatic may replace the stored
    // value right after.
    return *found;
}

JavaValue JavaRegistry::GetField(const JavaObject& pSelf, const std::string& pField) {
    RequireObject(pSelf, pField);
    auto& s = State();
    JavaFieldGetter getter;
    {
        std::shared_lock lock(s.mutex);
        getter = FindField(s, pSelf.ClassName(), pField)->get;
    }
    return Guarded(pSelf.ClassName(), pField, [&] { return getter(pSelf); });
}

void JavaRegistry::SetField(const JavaObject& pSelf, const std::string& pField, JavaValue pValue) {
    RequireObject(pSelf, pField);
    auto& s = State();
    JavaFieldSetter setter;
    {
        std::shared_lock lock(s.mutex);
        setter = FindField(s, pSelf.ClassName(), pField)->set;
    }
    if (!setter) throw JavaException(pSelf.ClassName(), pField, "field is final");
    Guarded(pSelf.ClassName(), pField, [&] { setter(pSelf, pValue); });
}

}  // namespace engine
