// The crash log: when the game dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// or an exception nobody caught, it writes crash-<date>-<time>.log into a folder (the user's data
// folder) with the version, the cause and a backtrace, says on stderr where the file is, and dies
// of the same signal, so the shell and a debugger still see the real cause.
#pragma once

#include <string>

namespace jl {

// Installs the handlers; folder ends with '/'. Calling it again moves the crash logs elsewhere.
void InstallCrashLog(const std::string& folder);

}  // namespace jl
