#pragma once
#include <atomic>
#include <chrono>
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
    // Pending items.
    size_t Pending() const;
    // Blocks until no work due by game time pNow is waiting or running, or pLimit of real time
    // has passed; true when idle. The simulator calls it each frame, so callbacks due in a
    // frame have been made before the next one, however fast frames run.
    bool WaitForDue(double pNow, std::chrono::milliseconds pLimit);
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
    std::condition_variable m_Idle;
    bool m_Running = false;
    std::vector<Item> m_Items;
    long long m_NextOrder = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Changed{false};
    std::thread m_Thread;
};

}  // namespace device
