#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Initial state of a ZelAction: Empty starts with no handler; NoOp starts with one
// do-nothing handler that nobody can remove, so the list never reads as empty.
enum class ZelActionInit { Empty, NoOp };

// A multicast event: an ordered list of handlers called synchronously, in order, by Invoke.
//
// A handler is identified by the pair (target, method). Member handlers are added with the
// method as a template argument, so the pair is exact and comparable:
//     ZelEvents::uiButtonClickEvent.Add<&GameManager::OnBtnClickEvent>(this);
//     ZelEvents::uiButtonClickEvent.Remove<&GameManager::OnBtnClickEvent>(this);
// The same pair may be added several times; Remove deletes the last occurrence only.
// The target is compared as the pointer given, so add and remove with the same one (`this`).
//
// Invoke walks a snapshot of the list, so handlers may add or remove handlers (themselves
// included) while it runs: a handler added during a raise is first called by the next raise,
// and a handler removed during a raise is not called later in that raise, so a listener
// that unsubscribes and goes away is never called back.
//
// The constructor is constexpr, so an event declared `static inline` is ready before any
// other static initialiser can touch it.
template <typename... TArgs>
class ZelAction {
public:
    using Callback = std::function<void(TArgs...)>;

    constexpr explicit ZelAction(ZelActionInit pInit = ZelActionInit::Empty)
        : m_HasNoOp(pInit == ZelActionInit::NoOp) {}
    ZelAction(const ZelAction&) = delete;
    ZelAction& operator=(const ZelAction&) = delete;

    // Appends the member handler (pTarget, M).
    template <auto M, typename T>
    void Add(T* pTarget) {
        Append(pTarget, &MethodTag<M>::Id, [pTarget](TArgs... pArgs) {
            std::invoke(M, pTarget, std::forward<TArgs>(pArgs)...);
        });
    }
    // Removes the last occurrence of the member handler (pTarget, M); nothing if absent.
    template <auto M, typename T>
    void Remove(T* pTarget) {
        Erase(pTarget, &MethodTag<M>::Id);
    }

    // Appends the free or static function F.
    template <auto F>
    void Add() {
        Append(nullptr, &MethodTag<F>::Id, [](TArgs... pArgs) { std::invoke(F, std::forward<TArgs>(pArgs)...); });
    }
    // Removes the last occurrence of the free or static function F.
    template <auto F>
    void Remove() {
        Erase(nullptr, &MethodTag<F>::Id);
    }

    // Appends any callable under the identity (pOwner, pKey); Remove(pOwner, pKey) removes it.
    void Add(const void* pOwner, const void* pKey, Callback pCallback) {
        Append(pOwner, pKey, std::move(pCallback));
    }
    // Removes the last handler added under (pOwner, pKey).
    void Remove(const void* pOwner, const void* pKey) { Erase(pOwner, pKey); }

    // Calls every handler in list order with the arguments.
    void Invoke(TArgs... pArgs) const {
        if (m_Handlers.empty()) return;
        const auto snapshot = m_Handlers;
        for (const auto& handler : snapshot)
            if (handler->Live) handler->Call(pArgs...);
    }
    void operator()(TArgs... pArgs) const { Invoke(std::forward<TArgs>(pArgs)...); }

    // True when the list holds at least one handler (the do-nothing handler counts).
    bool HasHandlers() const { return Count() > 0; }
    // Number of handlers, the do-nothing handler included.
    std::size_t Count() const { return m_Handlers.size() + (m_HasNoOp ? 1 : 0); }
    // Number of handlers equal to (pOwner, pKey).
    std::size_t CountOf(const void* pOwner, const void* pKey) const {
        std::size_t n = 0;
        for (const auto& handler : m_Handlers)
            if (handler->Owner == pOwner && handler->Key == pKey) ++n;
        return n;
    }
    // Number of occurrences of the member handler (pTarget, M).
    template <auto M, typename T>
    std::size_t CountOf(const T* pTarget) const {
        return CountOf(pTarget, &MethodTag<M>::Id);
    }

    // The identity key of a method or function, for the (owner, key) forms above.
    template <auto M>
    static const void* KeyOf() {
        return &MethodTag<M>::Id;
    }

private:
    // One distinct object per method: its address identifies the method in a handler pair.
    template <auto M>
    struct MethodTag {
        static inline const char Id = 0;
    };

    struct Handler {
        const void* Owner;
        const void* Key;
        Callback Call;
        bool Live = true;
    };

    void Append(const void* pOwner, const void* pKey, Callback pCallback) {
        m_Handlers.push_back(std::make_shared<Handler>(Handler{pOwner, pKey, std::move(pCallback)}));
    }
    void Erase(const void* pOwner, const void* pKey) {
        for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
            if ((*it)->Owner == pOwner && (*it)->Key == pKey) {
                (*it)->Live = false;
                m_Handlers.erase(std::next(it).base());
                return;
            }
        }
    }

    bool m_HasNoOp;
    std::vector<std::shared_ptr<Handler>> m_Handlers;
};
