// Recordings: the "jalan-replay" text format, the recorder and the player.
#include "engine/replay.h"

#include <charconv>
#include <cmath>

#include "engine/replay_text.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"

namespace jl {

int64_t InputTimeline::frameCount() const {
    int64_t n = 0;
    for (const Run& r : runs) n += r.count;
    return n;
}

namespace {

using replay_text::Lines;
using replay_text::ParseFloat;
using replay_text::ParseInt;
using replay_text::SplitWord;

constexpr float kMaxFrameTime = 10;


bool ParseFrameTime(std::string_view w, float& dt) {
    return ParseFloat(w, dt) && dt >= 0 && dt <= kMaxFrameTime;
}

// "f DT" or "f DT xN".
bool ParseRunLine(std::string_view rest, InputTimeline::Run& run, std::string& why) {
    const std::string_view dtWord = SplitWord(rest);
    if (!ParseFrameTime(dtWord, run.dt)) {
        why = fmt::format("bad frame time '{}' (seconds, 0 to {})", Excerpt(dtWord), kMaxFrameTime);
        return false;
    }
    run.count = 1;
    if (rest.empty()) return true;
    const std::string_view countWord = SplitWord(rest);
    // The size is tested first, so countWord[0] exists and a lone "x" is refused. "f 0.02 x3"
    // gives three frames of 0.02 seconds.
    if (countWord.size() < 2 || countWord[0] != 'x' || !ParseInt(countWord.substr(1), run.count) ||
        run.count < 1 || run.count > kMaxInputFrames) {
        why = fmt::format("bad frame count '{}' (expected xN, N from 1 to {})", Excerpt(countWord),
                          kMaxInputFrames);
        return false;
    }
    if (!rest.empty()) {
        why = fmt::format("unexpected '{}'", Excerpt(rest));
        return false;
    }
    return true;
}

bool ParseHeaderLine(std::string_view key, std::string_view rest, InputTimeline& t,
                     std::string& why) {
    if (key == "build") {
        t.build = std::string(rest);
        return true;
    }
    if (key == "scene") return replay_text::ParseSceneName(rest, t.scene, why);
    if (key == "seed") {
        uint64_t seed = 0;
        if (!ParseInt(rest, seed)) {
            why = fmt::format("bad seed '{}'", Excerpt(rest));
            return false;
        }
        t.seed = seed;
        return true;
    }
    if (key == "screen") return replay_text::ParseScreen(rest, t.screenWidth, t.screenHeight, why);
    why = fmt::format("unknown line '{}'", Excerpt(key));
    return false;
}

std::string Clean(std::string line) {
    // A line break inside a value would start a new line of the recording, and ParseReplay would
    // read it as a separate entry.
    for (char& c : line)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    return line;
}

}  // namespace

// Reads the first line for format and version, then one entry per line: header lines, frames with
// their events, and a closing end line. Nothing is handed out unless the whole text passes; the
// first bad line stops the parse and its number goes into the error.
std::optional<InputTimeline> ParseReplay(std::string_view text, std::string* error) {
    auto fail = [error](std::string message) -> std::optional<InputTimeline> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (std::string why; !replay_text::CheckText(text, kMaxInputLineBytes, why)) return fail(why);
    Lines lines(text);
    std::string_view line;
    if (!lines.Next(line)) return fail("line 1: empty file (expected 'jalan-replay 1')");
    {
        std::string_view rest = line;
        const std::string_view magic = SplitWord(rest);
        int version = 0;
        if (magic != kReplayMagic)
            return fail(fmt::format("line 1: not a jalan recording (expected '{} {}')",
                                    kReplayMagic, kReplayFormatVersion));
        if (!ParseInt(rest, version) || version < 1)
            return fail(fmt::format("line 1: bad format version '{}'", rest));
        if (version > kReplayFormatVersion)
            return fail(fmt::format(
                "line 1: recording format version {} is newer than this build reads ({})", version,
                kReplayFormatVersion));
    }
    InputTimeline t;
    bool inFrames = false;
    bool ended = false;
    int64_t frames = 0;
    while (lines.Next(line)) {
        const int no = lines.number();
        auto bad = [&](const std::string& why) {
            return fail(fmt::format("line {}: {}", no, why));
        };
        if (line.empty()) continue;
        if (ended) return bad("text after the end line");
        std::string_view rest = line;
        const std::string_view key = SplitWord(rest);
        std::string why;
        if (key == "f") {
            // Tested only when a frame appears, so the header lines may come in any order before
            // it.
            if (!t.scene || !t.seed) return bad("frames before the scene and seed lines");
            InputTimeline::Run run;
            if (!ParseRunLine(rest, run, why)) return bad(why);
            // A single run is at most kMaxInputFrames long and the total is checked after each, so
            // the sum cannot overflow.
            frames += run.count;
            if (frames > kMaxInputFrames)
                return bad(fmt::format("more than {} frames", kMaxInputFrames));
            t.runs.push_back(std::move(run));
            inFrames = true;
        } else if (key == "e") {
            if (!inFrames) return bad("an event before the first frame line");
            InputEvent e;
            if (!ParseInputEvent(rest, e, &why)) return bad(why);
            // Events join the latest run and arrive in its first frame: after "f 0.02 x5", an
            // event belongs to the first of the five.
            t.runs.back().events.push_back(std::move(e));
        } else if (key == "end") {
            int64_t count = -1;
            if (!ParseInt(rest, count) || count < 0)
                return bad(fmt::format("bad frame count '{}'", Excerpt(rest)));
            // Catches a recording that lost or gained frame lines in the middle while its end line
            // survived.
            if (count != frames)
                return bad(fmt::format("the end line counts {} frames but {} were recorded", count,
                                       frames));
            ended = true;
        } else if (inFrames) {
            return bad(fmt::format("unknown line '{}'", Excerpt(key)));
        } else if (!ParseHeaderLine(key, rest, t, why)) {
            return bad(why);
        } else if (key == "scene") {
            t.sceneLine = no;
        }
    }
    if (!ended)
        return fail(fmt::format("line {}: truncated: the recording stops without its 'end' line",
                                lines.number() + 1));
    return t;
}

std::optional<InputTimeline> LoadInputFile(const std::string& path, bool script) {
    const char* what = script ? "input script" : "recording";
    // Opened at its end so tellg gives the size, and an oversized file is refused before memory is
    // set aside for it. Binary mode keeps that size equal to the bytes read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        LogError("Cannot open {} {}", what, path);
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxInputFileBytes) {
        LogError("Refused {} {}: too large ({} bytes, at most {} MiB)", what, path, size,
                 kMaxInputFileBytes >> 20);
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(text.data(), size);
    std::string error;
    std::optional<InputTimeline> t =
        script ? ParseInputScript(text, &error) : ParseReplay(text, &error);
    if (!t) LogError("Refused {} {}: {}", what, path, error);
    return t;
}

// --- recording ---

bool ReplayRecorder::Open(const std::string& path, const std::string& scene, uint64_t seed) {
    m_path = path;
    m_out.open(path, std::ios::binary | std::ios::trunc);
    if (!m_out) {
        LogError("Cannot write the recording {}", path);
        return false;
    }
    m_out << kReplayMagic << ' ' << kReplayFormatVersion << '\n'
          << "build " << Clean(Application::version()) << '\n'
          << "scene " << Clean(scene) << '\n'
          << "seed " << seed << '\n'
          << "screen " << Screen::width() << ' ' << Screen::height() << '\n';
    // Events already waiting when recording starts are counted as game code's, so the first frame
    // leaves them out.
    m_gameQueued = InputEvents::pending();
    m_frames = 0;
    m_hasRun = false;
    return true;
}

void ReplayRecorder::AfterFrame(float dt) {
    if (!m_out.is_open()) return;
    const std::vector<InputEvent>& applied = InputEvents::applied();
    // What game code queued during the last frame was applied first, ahead of everything else.
    const size_t skip = std::min(m_gameQueued, applied.size());
    // Must follow the line above, which needs the previous frame's count; from here m_gameQueued
    // describes the coming frame.
    m_gameQueued = InputEvents::pending();
    ++m_frames;
    const bool quiet = skip == applied.size();
    // The frame extends the run even when the run began with events, since events belong to its
    // first frame. A press followed by three quiet frames of the same dt is written as one run of
    // 4. dt must match exactly for the replay to get the same times.
    if (quiet && m_hasRun && m_run.dt == dt) {
        ++m_run.count;
        return;
    }
    Flush();
    m_run = {dt, 1, {applied.begin() + static_cast<std::ptrdiff_t>(skip), applied.end()}};
    m_hasRun = true;
}

void ReplayRecorder::Flush() {
    if (!m_hasRun) return;
    // fmt prints the shortest text that reads back as the same float; the stream's default of six
    // digits could change dt and with it the replay.
    m_out << "f " << fmt::format("{}", m_run.dt);
    if (m_run.count > 1) m_out << " x" << m_run.count;
    m_out << '\n';
    for (const InputEvent& e : m_run.events) m_out << "e " << Clean(FormatInputEvent(e)) << '\n';
    m_hasRun = false;
}

bool ReplayRecorder::Close() {
    if (!m_out.is_open()) return false;
    Flush();
    m_out << "end " << m_frames << '\n';
    m_out.close();
    // The error state stays set from earlier writes, so testing after close covers the whole file,
    // including the last buffered bytes.
    if (m_out.fail()) {
        LogError("Could not finish writing the recording {}", m_path);
        return false;
    }
    LogInfo("Recorded {} frames to {}", m_frames, m_path);
    return true;
}

// --- playback ---

InputPlayer::InputPlayer(InputTimeline timeline) : m_timeline(std::move(timeline)) {
    InputEvents::SetDevicesMuted(true);
}

InputPlayer::~InputPlayer() {
    InputEvents::SetDevicesMuted(false);
}

namespace {

// Lists the events whose value is a place on the screen. NextFrame scales these and leaves others
// alone, since stretching a reading such as acceleration would change its meaning.
bool HasPosition(InputEvent::Type t) {
    using T = InputEvent::Type;
    switch (t) {
        case T::MouseMove:
        case T::MouseDown:
        case T::MouseUp:
        case T::TouchDown:
        case T::TouchMove:
        case T::TouchUp:
        case T::TouchCancel:
            return true;
        default:
            return false;
    }
}

}  // namespace

float InputPlayer::NextFrame() {
    const auto& runs = m_timeline.runs;
    // A run's end is noticed on the call after its last frame. With runs of 2 and 1 frames, the
    // third call sees m_inRun 2, moves to the second run and resets the count, so its events go
    // out then.
    while (m_run < runs.size() && m_inRun >= runs[m_run].count) {
        ++m_run;
        m_inRun = 0;
    }
    ++m_frames;
    // m_frames still counts here. A timeline without runs has no last time to repeat, so it gets
    // 1/60 second.
    if (m_run >= runs.size()) return runs.empty() ? 1.0f / 60.0f : runs.back().dt;
    const InputTimeline::Run& run = runs[m_run];
    if (m_inRun++ == 0) {
        // Positions were taken on a screen of the timeline's size; this one may differ.
        const Vec2 scale(float(Screen::width()) / float(m_timeline.screenWidth),
                         float(Screen::height()) / float(m_timeline.screenHeight));
        // e is a copy, which leaves the timeline unscaled. From a 1280x720 timeline on a 1920x1080
        // screen both factors are 1.5, and 100,200 becomes 150,300.
        for (InputEvent e : run.events) {
            if (HasPosition(e.type) && scale != Vec2(1)) {
                e.value.x *= scale.x;
                e.value.y *= scale.y;
            }
            InputEvents::Push(e);
        }
    }
    return run.dt;
}

}  // namespace jl
