#include "platform/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace jl {
namespace {

std::mutex g_mutex;  // lines may come from the advert thread
LogCapture* g_capture = nullptr;
bool g_consoleEnabled = true;

spdlog::logger& Console() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("jalan");
        l->set_pattern("[%l] %v");
        return l;
    }();
    return *logger;
}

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
    if (g_consoleEnabled) Console().log(ToSpd(level), "{}", text);
}

LogCapture::LogCapture() {
    std::lock_guard lock(g_mutex);
    m_previous = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_mutex);
    g_capture = m_previous;
}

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

void SetLogConsoleLevel(LogLevel minimum) { Console().set_level(ToSpd(minimum)); }

void SetLogConsoleEnabled(bool enabled) {
    std::lock_guard lock(g_mutex);
    g_consoleEnabled = enabled;
}

}  // namespace jl
