// The game's one logger: information, warning and error lines, captured by tests.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace jl {

enum class LogLevel { Info, Warning, Error };

void LogLine(LogLevel level, std::string_view text);

template <typename... Args>
void LogInfo(fmt::format_string<Args...> f, Args&&... args) {
    LogLine(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarning(fmt::format_string<Args...> f, Args&&... args) {
    LogLine(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> f, Args&&... args) {
    LogLine(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

// At most `max` bytes of text for quoting in a log line, cut with "..." (a whole line of a file
// can be megabytes long).
std::string Excerpt(std::string_view text, size_t max = 60);

struct LoggedLine {
    LogLevel level;
    std::string text;
};

// While one exists, every line is also kept here (lines still reach the console sink).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LoggedLine>& lines() const { return m_lines; }
    bool Contains(std::string_view text) const;          // any line containing text
    int Count(std::string_view text) const;              // lines containing text
    void Clear() { m_lines.clear(); }

private:
    friend void LogLine(LogLevel, std::string_view);
    std::vector<LoggedLine> m_lines;
    LogCapture* m_previous;
};

// Console output level; tests keep the console quiet and read captures instead.
void SetLogConsoleLevel(LogLevel minimum);
void SetLogConsoleEnabled(bool enabled);

// Every line also goes to this file from now on, flushed line by line. The file is rotated at
// each start and whenever it passes maxBytes, keeping `files` files in all (name.log,
// name.1.log, …), so the logs of the last runs stay and take bounded room. False (and a warning)
// when the file cannot be opened.
bool OpenLogFile(const std::string& path, size_t maxBytes = 1 << 20, size_t files = 3);
std::string LogFilePath();  // "" until a log file is open

}  // namespace jl
