/*
 * Runs every forced crash kind in a death test child with core dumps switched off, and checks that
 * the name of a kind parses back to that kind.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "engine/platform/Application.h"

namespace {

using engine::Application;
using engine::ForcedCrashCategory;

// A crash on purpose leaves no core file behind.
[[noreturn]] void CrashWithoutCore(ForcedCrashCategory pKind) {
    rlimit none{};
    setrlimit(RLIMIT_CORE, &none);
    Application::ForceCrash(pKind);
}

TEST(ForcedCrashTest, EveryKindEndsTheProcess) {
    // The threadsafe style runs the test binary again for the child instead of only forking, so
    // the child doesn't inherit a lock held by another thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (ForcedCrashCategory kind : engine::AllForcedCrashCategories) {
        const std::string name = Application::CrashCategoryName(kind);
        EXPECT_DEATH(CrashWithoutCore(kind), "") << name;
    }
}

TEST(ForcedCrashTest, KindNamesReadBack) {
    for (ForcedCrashCategory kind : engine::AllForcedCrashCategories) {
        ForcedCrashCategory read{};
        ASSERT_TRUE(Application::ParseCrashCategory(Application::CrashCategoryName(kind), read));
        EXPECT_EQ(read, kind);
    }
    ForcedCrashCategory read{};
    EXPECT_FALSE(Application::ParseCrashCategory("abort", read)) << "names are matched exactly";
}

}  // namespace
