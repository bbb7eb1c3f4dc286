// Helpers of the recording, replay and input-script tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game.h"
#include "engine/replay.h"

namespace replay_test {

// Per process: test runs of other checkouts share the temporary folder.
inline std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "jalan_replay_" + std::to_string(getpid()) + "_" + name;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The timeline frame by frame: "3: key_down l, touch_down 0 1 2" for frames with events, and
// the frame count, so a table can state a whole timeline in one line.
inline std::string Describe(const jl::InputTimeline& t) {
    std::string out;
    int64_t frame = 0;
    for (const jl::InputTimeline::Run& r : t.runs) {
        if (!r.events.empty()) {
            out += std::to_string(frame) + ":";
            for (size_t i = 0; i < r.events.size(); ++i)
                out += (i ? ", " : " ") + jl::FormatInputEvent(r.events[i]);
            out += "; ";
        }
        frame += r.count;
    }
    return out + "frames " + std::to_string(frame);
}

// A state hash as --stats prints it.
inline std::string Hex(uint64_t h) {
    char s[32];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
    return s;
}

// Runs jalan's own start-up and loop as the command line does (headless, settings in memory);
// the state hash it printed. The caller resets the game's class-level state first, as a new
// process would have it.
inline std::string RunJalanHash(jl::GameOptions o) {
    o.headless = true;
    o.memoryPrefs = true;
    o.stats = true;
    std::ostringstream out;
    EXPECT_EQ(jl::RunGame(o, out), 0);
    const std::string text = out.str();
    const size_t at = text.find("state_hash ");
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? "" : text.substr(at + 11, 16);
}

}  // namespace replay_test
