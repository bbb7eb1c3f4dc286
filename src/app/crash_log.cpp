#include "app/crash_log.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <typeinfo>

#include "platform/log.h"
#include "platform/time.h"

namespace jl {
namespace {

// What the handlers need, prepared before any crash: a signal handler may not allocate.
char g_folder[4096];
char g_version[64];
char g_logFile[4096];
volatile sig_atomic_t g_crashing = 0;
alignas(16) char g_altStack[64 * 1024];  // a stack overflow still gets its log written

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

const char* SignalName(int s) {
    switch (s) {
        case SIGSEGV: return "SIGSEGV (invalid memory access)";
        case SIGBUS: return "SIGBUS (bus error)";
        case SIGFPE: return "SIGFPE (arithmetic fault)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGABRT: return "SIGABRT (aborted)";
    }
    return "a fatal signal";
}

void Copy(char* to, size_t size, const char* from) {
    std::strncpy(to, from, size - 1);
    to[size - 1] = '\0';
}

// Text and numbers without stdio or allocation, so it may run inside a signal handler.
class Out {
public:
    Out(char* buffer, size_t size) : m_buffer(buffer), m_size(size) {}
    Out& operator<<(const char* s) {
        while (*s && m_used + 1 < m_size) m_buffer[m_used++] = *s++;
        m_buffer[m_used] = '\0';
        return *this;
    }
    Out& Number(long long v, int width = 0) {
        char digits[24];
        int n = 0;
        const bool negative = v < 0;
        unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : v;
        do digits[n++] = static_cast<char>('0' + u % 10);
        while ((u /= 10) && n < 23);
        while (n < width && n < 23) digits[n++] = '0';
        if (negative) *this << "-";
        char one[2] = {0, 0};
        while (n) {
            one[0] = digits[--n];
            *this << one;
        }
        return *this;
    }
    const char* str() const { return m_buffer; }
    size_t size() const { return m_used; }

private:
    char* m_buffer;
    size_t m_size;
    size_t m_used = 0;
};

// The UTC calendar date and time of t as YYYYMMDD-HHMMSS (days to civil date after H. Hinnant;
// gmtime is not safe in a signal handler).
void Stamp(Out& out, time_t t) {
    const long long days = t / 86400, secs = t % 86400;
    const long long z = days + 719468, era = z / 146097, doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
    out.Number(yoe + era * 400 + (m <= 2)).Number(m, 2).Number(d, 2) << "-";
    out.Number(secs / 3600, 2).Number(secs / 60 % 60, 2).Number(secs % 60, 2);
}

void Write(int fd, const char* text, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}
void Write(int fd, const Out& out) { Write(fd, out.str(), out.size()); }

// Writes the crash log (to stderr when there is no folder) and the line saying where it is.
void WriteCrashLog(const char* cause, const char* detail) {
    char pathBuffer[sizeof g_folder + 64];
    Out path(pathBuffer, sizeof pathBuffer);
    const time_t now = std::time(nullptr);
    path << g_folder << "crash-";
    Stamp(path, now);
    path << ".log";
    const int fd = g_folder[0] ? ::open(path.str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                               : -1;
    const int to = fd >= 0 ? fd : STDERR_FILENO;

    char textBuffer[8192];
    Out text(textBuffer, sizeof textBuffer);
    text << "Jalan " << g_version << " crashed: " << cause;
    if (detail && *detail) text << ": " << detail;
    text << "\nTime: ";
    Stamp(text, now);
    text << " UTC; process ";
    text.Number(::getpid());
    text << "\n";
    if (g_logFile[0]) text << "Log of this run: " << g_logFile << "\n";
    text << "Backtrace (addr2line -f -C -e <the jalan binary> <+offset> names the lines):\n";
    Write(to, text);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), to);
    if (fd >= 0) ::close(fd);

    char lineBuffer[sizeof pathBuffer + 256];
    Out line(lineBuffer, sizeof lineBuffer);
    line << "jalan: crashed: " << cause;
    if (fd >= 0) line << "; crash log: " << path.str();
    line << "\n";
    Write(STDERR_FILENO, line);
}

extern "C" void OnFatalSignal(int signal) {
    // A fault while writing the log: the handler is already reset (SA_RESETHAND), so the signal
    // raised again below ends the process.
    if (!g_crashing) {
        g_crashing = 1;
        WriteCrashLog(SignalName(signal), nullptr);
    }
    ::raise(signal);  // delivered with the default action once this handler returns
}

[[noreturn]] void OnTerminate() {
    static char detail[1024];
    Copy(detail, sizeof detail, "no exception (std::terminate was called)");
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            int status = 0;
            char* type = abi::__cxa_demangle(typeid(x).name(), nullptr, nullptr, &status);
            Out d(detail, sizeof detail);
            d << (type ? type : typeid(x).name()) << ": " << x.what();
            std::free(type);
        } catch (...) {
            Copy(detail, sizeof detail, "an exception of an unknown type");
        }
    }
    g_crashing = 1;
    WriteCrashLog("an uncaught exception", detail);
    ::signal(SIGABRT, SIG_DFL);  // one log only
    std::abort();
}

}  // namespace

void InstallCrashLog(const std::string& folder) {
    Copy(g_folder, sizeof g_folder, folder.c_str());
    Copy(g_version, sizeof g_version, Application::version().c_str());
    Copy(g_logFile, sizeof g_logFile, LogFilePath().c_str());
    void* warmUp[1];
    backtrace(warmUp, 1);  // loads the unwinder now, not inside a handler

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals) sigaction(s, &action, nullptr);
    std::set_terminate(OnTerminate);
}

}  // namespace jl
