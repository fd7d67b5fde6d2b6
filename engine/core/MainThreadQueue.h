#pragma once
#include <cstddef>
#include <functional>

namespace engine {

// Work handed from any thread to the main thread, run there in the order it arrived.
class MainThreadQueue {
public:
    // Queues pWork; safe from any thread.
    static void Post(std::function<void()> pWork);
    // Runs, once and in arrival order, the work queued before the call; work queued while
    // it runs waits for the next Drain. Returns how many items ran.
    static int Drain();
    // How many items wait for the next Drain.
    static size_t Pending();
    // Drops every waiting item without running it.
    static void Clear();
};

}  // namespace engine
