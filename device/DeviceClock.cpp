/*
 * Holds one time value behind a mutex and a condition variable, so threads can sleep until it has
 * moved far enough or their own stop condition holds.
 */
#include "device/DeviceClock.h"

#include <condition_variable>
#include <mutex>

namespace device {
namespace {
struct ClockState {
    std::mutex mutex;
    std::condition_variable moved;
    double now = 0;
};
ClockState& State() {
    static ClockState state;
    return state;
}
}  // namespace

double DeviceClock::Now() {
    std::lock_guard lock(State().mutex);
    return State().now;
}

void DeviceClock::Publish(double pSeconds) {
    {
        std::lock_guard lock(State().mutex);
        State().now = pSeconds;
    }
    State().moved.notify_all();
}

bool DeviceClock::WaitUntil(double pDue, const std::function<bool()>& pStop) {
    std::unique_lock lock(State().mutex);
    // The 1e-9 slack keeps a sum of frame steps that rounds just below pDue from costing another
    // frame.
    State().moved.wait(lock, [&] { return State().now >= pDue - 1e-9 || pStop(); });
    return State().now >= pDue - 1e-9;
}

// Passing through the mutex lets a waiter that has just seen pStop fail fall asleep before the
// notify, so the wake-up is not lost.
void DeviceClock::Wake() {
    { std::lock_guard lock(State().mutex); }
    State().moved.notify_all();
}

}  // namespace device
