/*
 * Runs delayed work on one thread per worker, timed by the simulator's clock. Schedule adds an
 * item and wakes the thread; Run sleeps until the earliest due time, takes that item out and runs
 * it unlocked. WaitForDue lets the frame wait until nothing due is queued or running.
 */
#include "device/DeviceWorker.h"

#include <algorithm>
#include <limits>

#include "device/DeviceClock.h"
#include "engine/core/Log.h"

namespace device {

DeviceWorker::DeviceWorker(std::string pName) : m_Name(std::move(pName)) {
    m_Thread = std::thread([this] { Run(); });
}

DeviceWorker::~DeviceWorker() { Stop(); }

void DeviceWorker::Schedule(double pDelay, std::function<void()> pWork) {
    {
        std::lock_guard lock(m_Mutex);
        if (m_Stop) return;
        // A negative delay counts as 0, and the order number keeps items with equal due times in
        // scheduling order.
        m_Items.push_back({DeviceClock::Now() + std::max(0.0, pDelay), m_NextOrder++, std::move(pWork)});
    }
    m_Changed = true;
    DeviceClock::Wake();
}

void DeviceWorker::Stop() {
    m_Stop = true;
    m_Idle.notify_all();
    DeviceClock::Wake();
    // Must not be called from this worker's own work, as a thread can't join itself. A second call
    // finds nothing to join.
    if (m_Thread.joinable()) m_Thread.join();
    std::lock_guard lock(m_Mutex);
    m_Items.clear();
}

size_t DeviceWorker::Pending() const {
    std::lock_guard lock(m_Mutex);
    return m_Items.size();
}

bool DeviceWorker::WaitForDue(double pNow, std::chrono::milliseconds pLimit) {
    std::unique_lock lock(m_Mutex);
    return m_Idle.wait_for(lock, pLimit, [&] {
        if (m_Running) return false;
        for (const Item& item : m_Items)
            if (item.Due <= pNow + 1e-9) return false;
        return true;
    });
}

void DeviceWorker::Run() {
    while (!m_Stop) {
        double due = std::numeric_limits<double>::infinity();
        {
            std::lock_guard lock(m_Mutex);
            for (const Item& item : m_Items) due = std::min(due, item.Due);
            // Cleared under the same lock as the scan, so an item added afterwards sets it again
            // and ends the wait.
            m_Changed = false;
        }
        // Wake for the earliest item, a new item (it may be due sooner) or the stop.
        const bool dueNow = DeviceClock::WaitUntil(due, [this] { return m_Stop.load() || m_Changed.load(); });
        if (m_Stop) break;
        if (!dueNow) continue;
        std::function<void()> work;
        {
            std::lock_guard lock(m_Mutex);
            auto next = std::min_element(m_Items.begin(), m_Items.end(), [](const Item& a, const Item& b) {
                return a.Due != b.Due ? a.Due < b.Due : a.Order < b.Order;
            });
            if (next == m_Items.end() || next->Due > DeviceClock::Now() + 1e-9) continue;
            work = std::move(next->Work);
            m_Items.erase(next);
            // Set in the same locked step as the erase, so WaitForDue can't find the item neither
            // queued nor running.
            m_Running = true;
        }
        try {
            work();
        } catch (const std::exception& e) {
            engine::Log::Error("device: " + m_Name + " thread: " + e.what());
        }
        {
            std::lock_guard lock(m_Mutex);
            m_Running = false;
        }
        m_Idle.notify_all();
    }
}

}  // namespace device
