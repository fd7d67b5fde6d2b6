/*
 * Runs the player for two headless frames on a data folder seeded with look-alike file names, then
 * checks which names are gone. Names carry either the id of a process that has ended or the id of
 * the running test, so the result depends on whether the writer still lives as well as on the
 * exact shape of the name.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProcess.h"

namespace {

// The id of a process that has ended, as a killed writer's is at the next start.
pid_t DeadPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    // Until the child is reaped it stays a zombie, and its id still counts as an existing process.
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(StartUp, TemporariesOfAKilledWriteAreRemovedAndNothingElse) {
    TempDir dir;
    const std::string data = dir.File("data");
    std::filesystem::create_directories(data);
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(getpid());
    const std::vector<std::string> stale = {".rlrec.rec.tmp-" + dead + "-0", ".ftrec.rec.tmp-" + dead + "-17"};
    // Near misses: a finished file, a live writer, no leading dot, an id that is no number, an
    // empty counter, no base name and no counter.
    const std::vector<std::string> kept = {"rlrec.rec",           ".rlrec.rec.tmp-" + live + "-0", "rlrec.rec.tmp-" + dead + "-0",
                                           ".notes.tmp-x-1",      ".rlrec.rec.tmp-" + dead + "-",  ".tmp-" + dead + "-1",
                                           ".rlrec.rec.tmp-" + dead};
    for (const auto& name : stale) dir.Write("data/" + name, "[]");
    for (const auto& name : kept) dir.Write("data/" + name, "[]");

    ASSERT_EQ(RunProcess(BALLSORT_PLAYER, {"--headless", "--frames", "2", "--data-dir", data}, dir.File("stderr.txt")), 0)
        << dir.Read("stderr.txt");
    for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(data + "/" + name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(data + "/" + name)) << name;
}

}  // namespace
