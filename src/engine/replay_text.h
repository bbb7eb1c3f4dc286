// Small text helpers shared by the recording and the input-script readers.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets.h"
#include "platform/log.h"

namespace jl::replay_text {

// Lines without their end (LF or CRLF), numbered from 1.
class Lines {
public:
    explicit Lines(std::string_view text) : m_rest(text) {}
    bool Next(std::string_view& line) {
        if (m_rest.empty()) return false;
        const size_t end = m_rest.find('\n');
        line = m_rest.substr(0, end);
        m_rest = end == std::string_view::npos ? std::string_view{} : m_rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++m_number;
        return true;
    }
    int number() const { return m_number; }

private:
    std::string_view m_rest;
    int m_number = 0;
};

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The first word of s; s keeps the rest, trimmed.
inline std::string_view SplitWord(std::string_view& s) {
    s = Trim(s);
    size_t n = 0;
    while (n < s.size() && !IsSpace(s[n])) ++n;
    const std::string_view word = s.substr(0, n);
    s = Trim(s.substr(n));
    return word;
}

template <class Int>
bool ParseInt(std::string_view w, Int& out) {
    w = Trim(w);
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    return !w.empty() && r.ec == std::errc() && r.ptr == w.data() + w.size();
}

inline bool ParseFloat(std::string_view w, float& out) {
    w = Trim(w);
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    return !w.empty() && r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(out);
}

// Both formats are plain text: a stray control byte means a binary or damaged file, named by
// its offset before any line is read; so is a line too long for a person to have written.
inline bool CheckText(std::string_view text, size_t maxLine, std::string& why) {
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (i - lineStart >= maxLine) {
            why = fmt::format("line {}: longer than {} bytes", line, maxLine);
            return false;
        }
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') {
            why = fmt::format("byte {} (line {}): not a text file (control byte 0x{:02x})", i, line,
                              c);
            return false;
        }
    }
    return true;
}

// "scene NAME": a scene under the assets folder.
inline bool ParseSceneName(std::string_view rest, std::optional<std::string>& scene,
                           std::string& why) {
    if (rest.empty()) {
        why = "scene: missing name";
        return false;
    }
    if (!Assets::IsAssetPath(rest)) {
        why = fmt::format("scene: '{}' is not a scene name", Excerpt(rest));
        return false;
    }
    scene = std::string(rest);
    return true;
}

// "W H", both 1 … 16384 pixels.
inline bool ParseScreen(std::string_view rest, int& width, int& height, std::string& why) {
    const std::string_view w = SplitWord(rest);
    const std::string_view h = SplitWord(rest);
    int x = 0, y = 0;
    if (!ParseInt(w, x) || !ParseInt(h, y) || !rest.empty() || x < 1 || y < 1 || x > 16384 ||
        y > 16384) {
        why = "bad screen size (expected 'screen WIDTH HEIGHT' in pixels)";
        return false;
    }
    width = x;
    height = y;
    return true;
}

}  // namespace jl::replay_text
