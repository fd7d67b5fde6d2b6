#include "engine/core/MainThreadQueue.h"

#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct QueueState {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
};

QueueState& State() {
    static QueueState s;
    return s;
}

}  // namespace

void MainThreadQueue::Post(std::function<void()> pWork) {
    if (!pWork) {
        Log::Warning("MainThreadQueue: ignoring empty work item");
        return;
    }
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.items.push_back(std::move(pWork));
}

int MainThreadQueue::Drain() {
    auto& s = State();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(s.mutex);
        batch.swap(s.items);
    }
    // The batch runs outside the lock so work may post more work (or log) freely.
    int count = 0;
    for (auto& work : batch) {
        ++count;
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("MainThreadQueue: work item threw: ") + e.what());
        } catch (...) {
            Log::Error("MainThreadQueue: work item threw an unknown exception");
        }
    }
    return count;
}

size_t MainThreadQueue::Pending() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.items.size();
}

void MainThreadQueue::Clear() {
    auto& s = State();
    // The dropped work is destroyed outside the lock, in case a captured object's destructor posts.
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(s.mutex);
    dropped.swap(s.items);
}

}  // namespace engine
