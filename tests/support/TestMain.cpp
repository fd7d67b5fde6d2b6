#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Log lines are asserted through sinks; keep the test output readable.
    engine::Log::SetEcho(false);
    return RUN_ALL_TESTS();
}
