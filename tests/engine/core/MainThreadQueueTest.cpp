/*
 * Posts work to the main thread queue from one or several threads and checks what a drain runs, in
 * which order, and what it returns. The queue is static and shared by the tests, so each one
 * starts and ends with it cleared; work left behind would also hold references to a finished
 * test's locals.
 */
#include "engine/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace {

using engine::MainThreadQueue;

class MainThreadQueueTest : public ::testing::Test {
protected:
    void SetUp() override { MainThreadQueue::Clear(); }
    void TearDown() override { MainThreadQueue::Clear(); }
};

TEST_F(MainThreadQueueTest, WorkFromManyThreadsRunsOnceInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kItems = 500;
    // Only Drain (this thread) touches the record, so it needs no lock.
    std::vector<std::pair<int, int>> ran;
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // The posters only capture a reference to the record and never write to it; the writing
        // happens when the posted work is run by the drain.
        posters.emplace_back([t, &ran, &finished] {
            for (int n = 0; n < kItems; ++n) {
                MainThreadQueue::Post([t, n, &ran] { ran.emplace_back(t, n); });
            }
            ++finished;
        });
    }
    // The loop reads the finished count before the queue length. Once all four threads have
    // counted themselves out no more work can arrive, so a queue found empty after that is empty
    // for good.
    int drained = 0;
    while (finished < kThreads || MainThreadQueue::Pending() > 0) drained += MainThreadQueue::Drain();
    for (auto& poster : posters) poster.join();

    EXPECT_EQ(drained, kThreads * kItems);
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kItems));
    // Threads may interleave in any way, but each one's own numbers must come as 0, 1, 2 and so
    // on; a lost or repeated item breaks the sequence too.
    std::vector<int> next(kThreads, 0);
    for (auto [thread, n] : ran) {
        ASSERT_EQ(n, next[thread]) << "thread " << thread << " ran out of order";
        ++next[thread];
    }
    EXPECT_EQ(MainThreadQueue::Drain(), 0);
}

TEST_F(MainThreadQueueTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    std::vector<std::string> ran;
    // The first drain runs a and b and leaves a1 and a2, posted by a, for the second. Work that
    // keeps posting itself therefore cannot hold a drain up forever.
    MainThreadQueue::Post([&ran] {
        ran.push_back("a");
        MainThreadQueue::Post([&ran] { ran.push_back("a1"); });
        MainThreadQueue::Post([&ran] { ran.push_back("a2"); });
    });
    MainThreadQueue::Post([&ran] { ran.push_back("b"); });
    ASSERT_EQ(MainThreadQueue::Pending(), 2u);

    EXPECT_EQ(MainThreadQueue::Drain(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(MainThreadQueue::Pending(), 2u);

    EXPECT_EQ(MainThreadQueue::Drain(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a1", "a2"}));
    EXPECT_EQ(MainThreadQueue::Drain(), 0);
}

TEST_F(MainThreadQueueTest, ClearDropsWaitingWork) {
    int ran = 0;
    for (int n = 0; n < 3; ++n) MainThreadQueue::Post([&ran] { ++ran; });
    MainThreadQueue::Clear();
    EXPECT_EQ(MainThreadQueue::Pending(), 0u);
    EXPECT_EQ(MainThreadQueue::Drain(), 0);
    EXPECT_EQ(ran, 0);
}

TEST_F(MainThreadQueueTest, ThrowingWorkIsLoggedAndTheRestStillRuns) {
    std::vector<std::string> errors;
    // The sink writes to a local vector, so it must be removed before the test ends.
    int sink = engine::Log::AddSink([&errors](engine::LogLevel pLevel, const std::string& pText) {
        if (pLevel == engine::LogLevel::Error) errors.push_back(pText);
    });
    int ran = 0;
    MainThreadQueue::Post([] { throw std::runtime_error("boom"); });
    MainThreadQueue::Post([&ran] { ++ran; });
    // An empty function is dropped or skipped without an error: the drain returns 2 for three
    // posts, counting the throwing one but not this, and just one error is logged.
    MainThreadQueue::Post({});
    EXPECT_EQ(MainThreadQueue::Drain(), 2);
    engine::Log::RemoveSink(sink);

    EXPECT_EQ(ran, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos) << errors[0];
}

}  // namespace
