/*
 * Checks that jobs given to a DeviceWorker run on another thread and by the published game clock,
 * not by real time. The tests play the simulator: they publish times to the shared DeviceClock,
 * schedule jobs with delays in seconds, and move the clock on until an atomic counter shows that
 * the jobs ran.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "device/DeviceClock.h"
#include "device/DeviceWorker.h"

namespace {

// Advances the simulator's clock in small steps until pDone holds or a real-time limit passes.
template <class F>
bool RunClockUntil(double pFrom, F pDone) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    double now = pFrom;
    while (!pDone()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        // A step is 1/60 s of game time for at least 0.2 ms of real time, so a delay of 0.5 s is
        // over after about 30 steps.
        now += 1.0 / 60.0;
        device::DeviceClock::Publish(now);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TEST(DeviceWorker, RunsWorkOffTheMainThreadInDueOrderAfterItsGameTimeDelay) {
    device::DeviceClock::Publish(100.0);
    device::DeviceWorker worker("test");
    std::mutex mutex;
    std::vector<int> order;
    std::vector<double> ranAt;
    std::atomic<int> done{0};
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> offMain{true};
    auto record = [&](int pId) {
        return [&, pId] {
            std::lock_guard lock(mutex);
            order.push_back(pId);
            ranAt.push_back(device::DeviceClock::Now());
            if (std::this_thread::get_id() == mainThread) offMain = false;
            // Raised last, so once the main thread sees 3, both vectors are filled and can be read
            // without the mutex.
            ++done;
        };
    };
    worker.Schedule(0.5, record(2));
    worker.Schedule(0.2, record(1));
    // Due at 100.5 like job 2, so it must come after it: equal due times keep the order of
    // scheduling.
    worker.Schedule(0.5, record(3));
    ASSERT_TRUE(RunClockUntil(100.0, [&] { return done == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_GE(ranAt[0], 100.2 - 1e-6);
    EXPECT_GE(ranAt[1], 100.5 - 1e-6);
    EXPECT_TRUE(offMain);
}

TEST(DeviceWorker, StopDropsPendingWork) {
    device::DeviceClock::Publish(200.0);
    std::atomic<int> ran{0};
    {
        device::DeviceWorker worker("test");
        worker.Schedule(10.0, [&] { ++ran; });
        EXPECT_EQ(worker.Pending(), 1u);
        worker.Stop();
        EXPECT_EQ(worker.Pending(), 0u);
    }
    // Well past the dropped job's due time of 210.
    device::DeviceClock::Publish(300.0);
    EXPECT_EQ(ran, 0);
}

TEST(DeviceWorker, ManyQuickSchedulesAllRun) {
    device::DeviceClock::Publish(400.0);
    for (int round = 0; round < 50; ++round) {
        device::DeviceWorker worker("test");
        std::atomic<int> ran{0};
        worker.Schedule(0.05, [&] { ++ran; });
        ASSERT_TRUE(RunClockUntil(device::DeviceClock::Now(), [&] { return ran == 1; })) << "round " << round;
    }
}

}  // namespace
