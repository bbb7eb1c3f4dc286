// `jalan prefs ARGS`: any arguments (the input's lines) are carried out on a store, or refused
// with the usage and exit code 2; never a crash, and the store stays readable.
#include <unistd.h>

#include <sstream>

#include "app/prefs_command.h"
#include "fuzz_util.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string file = std::string(shm) + "/jalan_fuzz_prefs_" + std::to_string(getpid()) + ".db";
    setenv("JALAN_PREFS", file.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::istringstream lines(fuzz::Text(data, size));
    for (std::string line; std::getline(lines, line) && args.size() < 8;) args.push_back(line);
    std::ostringstream out, err;
    const int code = RunPrefsCommand(args, out, err);
    if (code < 0 || code > 2) __builtin_trap();
    return 0;
}
