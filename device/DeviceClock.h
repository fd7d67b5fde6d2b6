#pragma once
#include <chrono>
#include <functional>

namespace device {

// The simulator's sense of time: the game time of the last frame, published by the main
// thread once per frame. SDK threads wait on it, so their delays follow the game's clock in
// headless runs (fixed steps) and the real clock in a window alike.
class DeviceClock {
public:
    // The latest published game time in seconds.
    static double Now();
    // Publishes pSeconds and wakes every waiting SDK thread. Main thread.
    static void Publish(double pSeconds);
    // Blocks until Now() reaches pDue or pStop() holds (checked whenever the clock moves or
    // Wake is called); true when the time came.
    static bool WaitUntil(double pDue, const std::function<bool()>& pStop);
    // Wakes every waiter so it can look at its stop condition.
    static void Wake();
};

}  // namespace device
