/*
 * Sends log lines to a coloured stderr sink and, once OpenLogFile succeeds, to a rotating file as
 * well. LogLine also copies its line into the current LogCapture, if there is one. One mutex
 * guards the capture pointer, the console settings, the file path and the logger's list of sinks,
 * so settings can change while other threads log.
 */
#include "platform/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace jl {
namespace {

std::mutex g_mutex;  // lines may come from the advert thread
LogCapture* g_capture = nullptr;
bool g_consoleEnabled = true;
spdlog::level::level_enum g_consoleLevel = spdlog::level::info;
std::string g_filePath;

// The console sink, and the file sink once a log file is open; the logger passes every level and
// each sink keeps its own.
struct Logger {
    // Must stay declared before logger, whose initializer uses it: members are built in
    // declaration order.
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
        std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<spdlog::logger> logger = [this] {
        console->set_pattern("[%l] %v");
        auto l = std::make_shared<spdlog::logger>("jalan", console);
        l->set_level(spdlog::level::trace);
        return l;
    }();
};

Logger& L() {
    static Logger l;
    return l;
}

spdlog::logger& Spd() { return *L().logger; }

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void LogLine(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    if (g_capture) g_capture->m_lines.push_back({level, std::string(text)});
    // The text is passed as an argument, not as the format, so braces in it are printed as they
    // are.
    Spd().log(ToSpd(level), "{}", text);
}

LogCapture::LogCapture() {
    std::lock_guard lock(g_mutex);
    // Captures nest: the newest receives the lines and its destructor puts the previous one back,
    // so they must end in reverse order of creation.
    m_previous = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_mutex);
    g_capture = m_previous;
}

// Keeps at most max bytes plus the dots, stepping back so that no UTF-8 character is split:
// cutting a two-byte character at 1 moves the cut to 0.
std::string Excerpt(std::string_view text, size_t max) {
    if (text.size() <= max) return std::string(text);
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
    return std::string(text.substr(0, cut)) + "...";
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : m_lines) n += l.text.find(text) != std::string::npos;
    return n;
}

void SetLogConsoleLevel(LogLevel minimum) {
    std::lock_guard lock(g_mutex);
    g_consoleLevel = ToSpd(minimum);
    // While the console is off the new level is only remembered, and SetLogConsoleEnabled applies
    // it later.
    L().console->set_level(g_consoleEnabled ? g_consoleLevel : spdlog::level::off);
}

// The files count includes the current one, so 3 keeps this log and two older ones.
bool OpenLogFile(const std::string& path, size_t maxBytes, size_t files) {
    std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> sink;
    try {
        // Rotated at every start too: the log of this run, then the runs before it.
        sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, maxBytes, files - 1,
                                                                      true);
    } catch (const spdlog::spdlog_ex& e) {
        LogWarning("No log file {}: {}", path, e.what());
        return false;
    }
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    {
        std::lock_guard lock(g_mutex);
        L().logger->sinks().push_back(sink);
        L().logger->flush_on(spdlog::level::info);  // a crash loses no line
        g_filePath = path;
    }
    return true;
}

std::string LogFilePath() {
    std::lock_guard lock(g_mutex);
    return g_filePath;
}

void SetLogConsoleEnabled(bool enabled) {
    std::lock_guard lock(g_mutex);
    g_consoleEnabled = enabled;
    L().console->set_level(enabled ? g_consoleLevel : spdlog::level::off);
}

}  // namespace jl
