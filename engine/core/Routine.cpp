#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // A throwing routine ends; the frame goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& pOther) noexcept {
    if (this != &pOther) {
        if (m_Handle) m_Handle.destroy();
        m_Handle = std::exchange(pOther.m_Handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_Handle) m_Handle.destroy();
}

void Routine::await_suspend(Handle pParent) {
    // The child is owned by the parent's frame from now on: the scheduler resumes the
    // innermost child and destroys it when it ends.
    Handle child = Release();
    child.promise().parent = pParent;
    pParent.promise().wait = RoutineWait::Child;
    pParent.promise().child = child;
}

void WaitSeconds::await_suspend(Routine::Handle pHandle) const noexcept {
    pHandle.promise().wait = RoutineWait::Seconds;
    pHandle.promise().until = Time::time() + seconds;
}

void WaitSecondsRealtime::await_suspend(Routine::Handle pHandle) const noexcept {
    pHandle.promise().wait = RoutineWait::SecondsRealtime;
    pHandle.promise().until = Time::unscaledTime() + seconds;
}

}  // namespace engine
