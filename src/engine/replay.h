// Recorded input sessions and hand-written input scripts.
//
// A session is the input the game read, frame by frame with each frame's time, so playing it back
// into the input service on the same frame times repeats the run exactly (same build, same
// settings store content). Both file kinds become an InputTimeline:
//
//   * recordings ("jalan-replay 1" text files) written by ReplayRecorder and read by ParseReplay;
//   * input scripts ("at frame 30 press l") read by ParseInputScript.
//
// Both formats are described in README.md ("Recording, replay and input scripts").
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace jl {

inline constexpr int kReplayFormatVersion = 1;
inline constexpr std::string_view kReplayMagic = "jalan-replay";

// Limits of recordings and scripts; a file past one is refused, naming the line.
inline constexpr int64_t kMaxInputFrames = 24 * 3600 * 60;  // a day at 60 frames a second
inline constexpr size_t kMaxInputFileBytes = 64 << 20;
inline constexpr size_t kMaxInputLineBytes = 4096;
inline constexpr int64_t kMaxScriptEvents = 100'000;  // input events a script expands into

struct InputTimeline {
    // `count` frames of `dt` seconds each; `events` arrive in the first of them.
    struct Run {
        float dt = 1.0f / 60.0f;
        int64_t count = 1;
        std::vector<InputEvent> events;
    };
    std::optional<std::string> scene;
    int sceneLine = 0;  // the line that named the scene
    std::optional<uint64_t> seed;
    std::string build;  // Application::version() of the recording run ("" for scripts)
    // Mouse and touch positions are pixels of a screen of this size (scaled to the real one).
    int screenWidth = 1280;
    int screenHeight = 720;
    std::vector<Run> runs;

    int64_t frameCount() const;
};

// Both return nullopt and set *error to one line naming the line (or byte) at fault.
std::optional<InputTimeline> ParseReplay(std::string_view text, std::string* error);
std::optional<InputTimeline> ParseInputScript(std::string_view text, std::string* error);

// Reads a recording (script = false) or an input script; a refusal is logged as one error line
// naming the file and the line, and gives nullopt.
std::optional<InputTimeline> LoadInputFile(const std::string& path, bool script);

// Writes the input the game reads into a recording, streaming as frames finish so a session cut
// short still keeps most of its frames (it is then refused as truncated, not misread).
//
// Events that game code queues during a frame (emulated gestures) are not written: a replay
// runs that code again, which queues them again. Everything else that reaches the input service
// (devices, tests, input scripts) is, in the order the service applies it.
class ReplayRecorder {
public:
    // Starts the file; false (and one logged error) when it cannot be written.
    bool Open(const std::string& path, const std::string& scene, uint64_t seed);
    // Call once after every Engine::Frame with that frame's time.
    void AfterFrame(float dt);
    // Writes the last frames and the end line; false when the file could not be written.
    bool Close();
    bool isOpen() const { return m_out.is_open(); }

private:
    void Flush();

    std::ofstream m_out;
    std::string m_path;
    size_t m_gameQueued = 0;  // events game code queued for the coming frame
    int64_t m_frames = 0;
    bool m_hasRun = false;
    InputTimeline::Run m_run;  // the run being gathered (a run of event-less frames grows)
};

// Feeds a timeline into the input service, one frame at a time, and keeps the devices quiet
// while it plays.
class InputPlayer {
public:
    explicit InputPlayer(InputTimeline timeline);
    ~InputPlayer();
    InputPlayer(const InputPlayer&) = delete;
    InputPlayer& operator=(const InputPlayer&) = delete;

    // Queues the events of the next frame and returns its time. Past the timeline's end frames
    // keep the last frame time and bring no events.
    float NextFrame();
    int64_t frameCount() const { return m_frames; }
    const InputTimeline& timeline() const { return m_timeline; }

private:
    InputTimeline m_timeline;
    int64_t m_frames = 0;
    size_t m_run = 0;
    int64_t m_inRun = 0;
};

}  // namespace jl
