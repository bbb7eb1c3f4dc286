// Helpers of the recording, replay and input-script tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace replay_test
