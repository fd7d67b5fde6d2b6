#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace device {

// One SDK's own thread: work scheduled on it runs there, in due order, once the simulator's
// clock has passed its delay, never on the main thread. Stopping drops what is still due.
class DeviceWorker {
public:
    // pName names the thread in log lines.
    explicit DeviceWorker(std::string pName);
    ~DeviceWorker();
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    // Runs pWork on this thread pDelay seconds of game time from now. Any thread.
    void Schedule(double pDelay, std::function<void()> pWork);
    // Ends the thread and forgets pending work; waits for running work to finish.
    void Stop();
    // Blocks until no work due by pNow is waiting or running on this thread. Headless runs
    // call it every frame, so an SDK's answer lands on the same frame however busy the machine is.
    void Settle(double pNow);
    // Pending items.
    size_t Pending() const;
    const std::string& Name() const { return m_Name; }

private:
    struct Item {
        double Due;
        long long Order;
        std::function<void()> Work;
    };
    void Run();

    std::string m_Name;
    mutable std::mutex m_Mutex;
    std::vector<Item> m_Items;
    long long m_NextOrder = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Changed{false};
    bool m_Running = false;
    std::condition_variable m_Idle;
    std::thread m_Thread;
};

}  // namespace device
