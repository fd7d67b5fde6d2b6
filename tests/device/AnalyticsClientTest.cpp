/*
 * Checks that analytics events go from the caller through a queue into a collector file without
 * being lost, doubled or reordered. Events come in through the Java bridge or Enqueue, wait in
 * memory until Open names a folder, and are then written as one JSON object per line. The tests
 * close the client before they read that file back. The last test kills a separate writer process
 * again and again in one folder and compares what the writer reported with what was collected.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "device/AnalyticsClient.h"
#include "engine/java/JavaClass.h"
#include "support/RunProcess.h"

namespace {

// Parsing runs without exceptions, so a bad line fails the test but the lines after it are still
// returned. A file that can't be opened gives an empty list, which the callers' size checks
// notice.
std::vector<nlohmann::json> Collected(const std::string& pFolder) {
    std::vector<nlohmann::json> events;
    std::ifstream in(pFolder + "/" + AnalyticsClient::CollectorFile);
    std::string line;
    while (std::getline(in, line)) {
        auto event = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(event.is_discarded()) << "unreadable collector line: " << line;
        if (!event.is_discarded()) events.push_back(event);
    }
    return events;
}

class AnalyticsClientTest : public ::testing::Test {
protected:
    // The client is used through static calls, so its state would otherwise carry over from one
    // test to the next, for example the count of sent events.
    void SetUp() override { AnalyticsClient::ResetForTests(); }
    void TearDown() override { AnalyticsClient::ResetForTests(); }
    TempDir m_Dir;
};

TEST_F(AnalyticsClientTest, EventsThroughTheBridgeReachTheCollectorInOrderWithTheirContext) {
    AnalyticsClient::Register();
    engine::JavaClass client(AnalyticsClient::JavaClassName);
    // Sent before Open and before init, so it has to wait in memory. It still comes out first,
    // with an empty channel because none was known when it was queued.
    client.CallStatic<void>("onEvent", std::string("early"));
    ASSERT_TRUE(AnalyticsClient::Open(m_Dir.path()));
    client.CallStatic<void>("init", std::string("secret-app-key-123"), std::string("chan7"));
    client.CallStatic<void>("onEvent", std::string("plain"));
    client.CallStatic<void>("onEvent", std::string("label"), std::string("SessionNum_3"));
    // Keys and values travel as two parallel lists and are paired by position.
    client.CallStatic<void>("onEventObject", std::string("dic"), std::vector<std::string>{"Level_7", "Other"},
                            std::vector<std::string>{"StepNum_42", "x"});
    client.CallStatic<void>("onPageStart", std::string("Main"));
    AnalyticsClient::Close();

    const auto events = Collected(m_Dir.path());
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0]["key"], "early");
    EXPECT_EQ(events[0]["channel"], "");
    EXPECT_EQ(events[1]["key"], "plain");
    EXPECT_EQ(events[1]["channel"], "chan7");
    EXPECT_FALSE(events[1].contains("value"));
    EXPECT_EQ(events[2]["value"], "SessionNum_3");
    EXPECT_EQ(events[3]["attributes"], (nlohmann::json{{"Level_7", "StepNum_42"}, {"Other", "x"}}));
    EXPECT_EQ(events[4]["kind"], "page_start");
    // The set proves that the ids differ. The sort check alone wouldn't, since is_sorted with <
    // also accepts equal neighbours.
    std::set<long long> ids;
    for (const auto& e : events) {
        ids.insert(e["id"].get<long long>());
        EXPECT_EQ(e["session"], events[0]["session"]);
        EXPECT_TRUE(e["time"].is_number_integer());
    }
    EXPECT_EQ(ids.size(), events.size());
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                               [](const auto& a, const auto& b) { return a["id"] < b["id"]; }));
    // The application key is used, never kept: neither file holds it.
    for (const char* file : {AnalyticsClient::CollectorFile, AnalyticsClient::QueueFile}) {
        std::ifstream in(m_Dir.path() + "/" + file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("secret-app-key"), std::string::npos) << file;
    }
}

TEST_F(AnalyticsClientTest, SnapshotCountsQueuedAndSentAndShowsTheLastFifty) {
    ASSERT_TRUE(AnalyticsClient::Open(m_Dir.path()));
    for (int i = 0; i < 60; ++i) AnalyticsClient::Enqueue({{"kind", "event"}, {"key", "e" + std::to_string(i)}});
    // Flush empties the queue before the snapshot is taken, so queued is 0 and sent is the full
    // 60. Only 50 events are kept for display, so the oldest one shown is number 60 - 50 = 10.
    AnalyticsClient::Flush();
    const auto snapshot = AnalyticsClient::Snapshot();
    EXPECT_EQ(snapshot["queued"], 0);
    EXPECT_EQ(snapshot["sent"], 60);
    ASSERT_EQ(snapshot["last"].size(), 50u);
    EXPECT_EQ(snapshot["last"][0]["key"], "e10");
    EXPECT_EQ(snapshot["last"][49]["key"], "e59");
}

TEST_F(AnalyticsClientTest, ACutLastLineIsDroppedAndAFreshQueueNeverReusesCollectedIds) {
    {
        std::ofstream out(m_Dir.path() + "/" + AnalyticsClient::CollectorFile);
        // The second line stops inside a string and has no line end, as after an interrupted
        // write. Its remains must be removed before anything is appended, or the new event would
        // be joined to it and become unreadable too.
        out << R"({"id":41,"key":"old"})" << "\n" << R"({"id":42,"key":"cu)";
    }
    ASSERT_TRUE(AnalyticsClient::Open(m_Dir.path()));
    const auto id = AnalyticsClient::Enqueue({{"kind", "event"}, {"key", "new"}});
    // No queue file exists here, so the next id has to be derived from the collector. The cut line
    // doesn't count as collected, so 42 itself would be a valid result.
    EXPECT_GT(id, 41);
    AnalyticsClient::Close();
    const auto events = Collected(m_Dir.path());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["key"], "old");
    EXPECT_EQ(events[1]["key"], "new");
}

TEST_F(AnalyticsClientTest, BeforeTheQueueOpensTheLatestThousandEventsWaitInMemory) {
    // 1005 events meet a limit of 1000, so the five oldest, e0 to e4, are dropped and e5 becomes
    // the first.
    for (int i = 0; i < 1005; ++i) AnalyticsClient::Enqueue({{"kind", "event"}, {"key", "e" + std::to_string(i)}});
    EXPECT_EQ(AnalyticsClient::Snapshot()["queued"], 1000);
    ASSERT_TRUE(AnalyticsClient::Open(m_Dir.path()));
    AnalyticsClient::Close();
    const auto events = Collected(m_Dir.path());
    ASSERT_EQ(events.size(), 1000u);
    EXPECT_EQ(events.front()["key"], "e5");
    EXPECT_EQ(events.back()["key"], "e1004");
}

// A child queueing events forever, killed at a random moment.
class KilledQueueWriter {
public:
    KilledQueueWriter(const std::string& pFolder, long long pFirst) {
        int fds[2];
        // The pipe ends close themselves on exec, so the child program doesn't inherit them. The
        // copy that dup2 puts on standard output lacks that flag and stays open.
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        m_Pid = fork();
        if (m_Pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            const std::string first = std::to_string(pFirst);
            execl(BALLSORT_ANALYTICS_CHILD, BALLSORT_ANALYTICS_CHILD, pFolder.c_str(), first.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit skips the exit handlers and buffered output
            // copied from the test process, and KillAndCollect sees a normal exit instead of a
            // kill.
            _exit(127);
        }
        // The parent must give up its own write end. Otherwise the pipe would never report its end
        // after the child died, and reading it would block forever.
        close(fds[1]);
        m_Out = fds[0];
    }
    ~KilledQueueWriter() {
        // Cleans up when a failed ASSERT leaves the test before KillAndCollect. Once the child has
        // been waited for its number may belong to another process, so it must not be signalled
        // again.
        if (m_Pid > 0 && !m_Reaped) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Out >= 0) close(m_Out);
    }
    // Blocks until the child reported its first event; false when it ended first.
    bool WaitForFirstEvent() {
        char buffer[4096];
        while (m_Output.find('\n') == std::string::npos) {
            const ssize_t n = read(m_Out, buffer, sizeof buffer);
            if (n <= 0) return false;
            // What is read here is kept, because KillAndCollect needs the numbers from the start
            // of the output.
            m_Output.append(buffer, size_t(n));
        }
        return true;
    }
    // Kills the child; the numbers it reported queued, or nothing when it ended by itself.
    std::optional<std::vector<long long>> KillAndCollect() {
        kill(m_Pid, SIGKILL);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Reaped = true;
        std::string output = m_Output;
        char buffer[4096];
        // Data written before the kill stays in the pipe after the child is gone, so it can be
        // read to the end here.
        for (ssize_t n; (n = read(m_Out, buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return std::nullopt;
        std::vector<long long> queued;
        size_t start = 0;
        // Only numbers followed by a line end count. The kill may cut the last one short, and 12
        // left over from 123 would name the wrong event.
        for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
            queued.push_back(std::stoll(output.substr(start, end - start)));
        return queued;
    }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Output;
    bool m_Reaped = false;
};

TEST_F(AnalyticsClientTest, AKilledWriterLosesNoQueuedEventAndWritesNoneTwice) {
    constexpr int kRuns = 25;
    const unsigned seed = std::random_device{}();
    // The delays are random, so the seed is added to each failure message to let a failing run be
    // repeated with the same delays.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::set<long long> acknowledged;
    long long next = 1;
    for (int run = 0; run < kRuns; ++run) {
        KilledQueueWriter child(m_Dir.path(), next);
        // Half the runs are killed anywhere from start-up on, half only once queueing is under way.
        if (run % 2 == 0) {
            ASSERT_TRUE(child.WaitForFirstEvent());
        }
        // Waits from 2 ms to just under 62 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 60000));
        const auto queued = child.KillAndCollect();
        ASSERT_TRUE(queued.has_value()) << "the writer ended before it was killed";
        for (long long i : *queued) acknowledged.insert(i);
        // The next run starts past anything the killed one may have queued unreported.
        next += static_cast<long long>(queued->size()) + 1000;
    }
    ASSERT_FALSE(acknowledged.empty());
    // No event is added here. Opening and closing once more moves what the last killed writer left
    // in the queue into the collector.
    ASSERT_TRUE(AnalyticsClient::Open(m_Dir.path()));
    AnalyticsClient::Close();

    std::map<std::string, int> keys;
    std::set<long long> ids;
    for (const auto& event : Collected(m_Dir.path())) {
        ++keys[event["key"].get<std::string>()];
        EXPECT_TRUE(ids.insert(event["id"].get<long long>()).second) << "id written twice: " << event["id"];
    }
    for (const auto& [key, count] : keys) EXPECT_EQ(count, 1) << key << " written " << count << " times";
    // Checked in one direction only: an event may have been queued just before the kill without
    // being reported, so extra keys are fine.
    for (long long i : acknowledged) EXPECT_EQ(keys.count("k" + std::to_string(i)), 1u) << "event k" << i << " lost";
}

}  // namespace
