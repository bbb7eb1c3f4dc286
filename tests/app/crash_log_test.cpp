// The crash log: a child process crashed on purpose (a fault, an abort, an exception nobody
// caught) writes it into the folder it was given, says where on stderr and dies of the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/crash_log.h"
#include "platform/time.h"
#include "support/temp_dir.h"

namespace {

std::string OnlyCrashLog(const std::string& folder) {
    std::vector<std::filesystem::path> logs;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().starts_with("crash-")) logs.push_back(e.path());
    EXPECT_EQ(logs.size(), 1u);
    if (logs.empty()) return "";
    std::ifstream in(logs[0]);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Fault() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;  // NOLINT: on purpose
}

// The child is a fork of this process ("fast" death tests), so it writes into this folder.
class CrashLog : public ::testing::Test {
protected:
    jl::test::TempDir dir;
    std::string folder = dir.path() + "/";
};

TEST_F(CrashLog, AFaultWritesTheLogWithABacktraceAndSaysWhere) {
    EXPECT_EXIT((jl::InstallCrashLog(folder), Fault()), ::testing::KilledBySignal(SIGSEGV),
                "jalan: crashed: SIGSEGV .*; crash log: .*/crash-[0-9]{8}-[0-9]{6}\\.log");
    const std::string log = OnlyCrashLog(dir.path());
    EXPECT_NE(log.find("Jalan " + jl::Application::version() + " crashed: SIGSEGV"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Backtrace"), std::string::npos);
    EXPECT_NE(log.find("jalan_tests("), std::string::npos) << "no frame of the program";
}

TEST_F(CrashLog, AnAbortIsLoggedToo) {
    EXPECT_EXIT((jl::InstallCrashLog(folder), std::abort()), ::testing::KilledBySignal(SIGABRT),
                "crashed: SIGABRT");
    EXPECT_NE(OnlyCrashLog(dir.path()).find("SIGABRT"), std::string::npos);
}

TEST_F(CrashLog, AnUncaughtExceptionNamesItsTypeAndMessage) {
    EXPECT_EXIT(
        {
            jl::InstallCrashLog(folder);
            std::thread([] { throw std::runtime_error("the wheel came off"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "crashed: an uncaught exception; crash log: ");
    const std::string log = OnlyCrashLog(dir.path());
    EXPECT_NE(log.find("std::runtime_error: the wheel came off"), std::string::npos) << log;
}

TEST_F(CrashLog, WithoutAFolderTheLogGoesToStderr) {
    EXPECT_EXIT((jl::InstallCrashLog(""), Fault()), ::testing::KilledBySignal(SIGSEGV),
                "crashed: SIGSEGV.*\nTime: .*Backtrace");
}

}  // namespace
