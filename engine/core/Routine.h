#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;

// What a suspended routine waits for.
enum class RoutineWait { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, Child };

// A resumable routine (C++20 coroutine) owned by a component, driven once per frame.
// Write it as a member returning Routine and start it with Component::StartRoutine.
// Inside, co_await one of the waits below, or another Routine to run it to its end.
class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double until = 0;
        long long waitFrame = 0;
        std::function<bool()> condition;
        std::coroutine_handle<promise_type> child;
        std::coroutine_handle<promise_type> parent;
        bool done = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle pHandle) : m_Handle(pHandle) {}
    Routine(Routine&& pOther) noexcept : m_Handle(std::exchange(pOther.m_Handle, {})) {}
    Routine& operator=(Routine&& pOther) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Takes the coroutine out of this wrapper (the scheduler owns it afterwards).
    Handle Release() { return std::exchange(m_Handle, {}); }
    bool Valid() const { return bool(m_Handle); }

    // Awaiting a routine runs it as a child; the parent continues when it ends.
    bool await_ready() const noexcept { return !m_Handle || m_Handle.done(); }
    void await_suspend(Handle pParent);
    void await_resume() const noexcept {}

private:
    Handle m_Handle;
};

// Resume at the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle pHandle) const noexcept { pHandle.promise().wait = RoutineWait::NextFrame; }
    void await_resume() const noexcept {}
};

// Resume once this many seconds of game time have passed.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle pHandle) const noexcept;
    void await_resume() const noexcept {}
};

// Resume once this many seconds of unscaled time have passed.
struct WaitSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle pHandle) const noexcept;
    void await_resume() const noexcept {}
};

// Resume at the end of this frame (after drawing).
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle pHandle) const noexcept { pHandle.promise().wait = RoutineWait::EndOfFrame; }
    void await_resume() const noexcept {}
};

// Resume at the first frame on which the condition holds (checked once per frame).
// The condition lives on the heap until the routine takes it, so the awaiter itself is
// trivially destructible: g++ 12 may destroy a temporary awaiter twice, which must not free
// anything twice.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> pCondition) : condition(new std::function<bool()>(std::move(pCondition))) {}
    std::function<bool()>* condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle pHandle) const {
        pHandle.promise().wait = RoutineWait::Until;
        pHandle.promise().condition = std::move(*condition);
        delete condition;
    }
    void await_resume() const noexcept {}
};

// Resume at the first frame on which the condition no longer holds.
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> pCondition) : condition(new std::function<bool()>(std::move(pCondition))) {}
    std::function<bool()>* condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle pHandle) const {
        pHandle.promise().wait = RoutineWait::Until;
        pHandle.promise().condition = [c = std::move(*condition)] { return !c(); };
        delete condition;
    }
    void await_resume() const noexcept {}
};

// Identifies a started routine, for StopRoutine. Zero is "none".
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
