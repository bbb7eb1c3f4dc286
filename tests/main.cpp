// Test entry: the console stays quiet (tests read log lines through jl::LogCapture);
// JALAN_TEST_LOG=1 shows them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* show = std::getenv("JALAN_TEST_LOG");
    jl::SetLogConsoleEnabled(show && *show == '1');
    return RUN_ALL_TESTS();
}
