// Hand-written input scripts ("at frame 30 press l", "from frame 50 to 200 hold up") compiled
// into an input timeline. The grammar is documented in README.md.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "engine/replay.h"
#include "engine/replay_text.h"

namespace jl {
namespace {

using replay_text::ParseFloat;
using replay_text::ParseInt;
using replay_text::SplitWord;
using replay_text::Trim;
using T = InputEvent::Type;


// Within one frame releases go first, so "press l" at frames 10 and 11 gives two presses.
enum class Slot { Release, Other };

struct TimedEvent {
    int64_t frame;
    Slot slot;
    int line;
    InputEvent event;
};

// A finger held from `down` until it is lifted at `up`; fingers are numbered when all are known.
struct TouchSpan {
    // up is the first frame without the finger: a touch at frame 10 for 3 frames has down 10 and
    // up 13.
    int64_t down, up;
    Vec2 from, to;  // a drag moves from `from` to `to` by frame up − 1
    int line;
};

// Takes the statements one by one through Statement, then Finish turns them into the timeline. Key
// events are stored at once, while touches wait in m_touches because a finger's number depends on
// the other touches. Finish moves the timeline out, so it may be called once. After a false return
// the caller drops the script, so half-set members don't matter.
class ScriptCompiler {
public:
    bool Statement(std::string_view text, int line, std::string& why) {
        m_line = line;
        std::string_view rest = text;
        const std::string_view word = SplitWord(rest);
        if (word == "at" || word == "from") return TimedStatement(word == "from", rest, why);
        if (word == "screen")
            return replay_text::ParseScreen(rest, m_t.screenWidth, m_t.screenHeight, why);
        if (word == "scene") {
            m_t.sceneLine = line;
            return replay_text::ParseSceneName(rest, m_t.scene, why);
        }
        if (word == "seed") {
            uint64_t seed = 0;
            if (!ParseInt(rest, seed))
                return Fail(why, fmt::format("bad seed '{}'", Excerpt(rest)));
            m_t.seed = seed;
            return true;
        }
        if (word == "frame_time") {
            // m_dt is used in Finish alone, so one frame time holds for the whole script: the last
            // frame_time line wins, even for statements above it.
            if (!ParseFloat(rest, m_dt) || m_dt <= 0 || m_dt > 1)
                return Fail(why,
                            fmt::format("bad frame time '{}' (seconds, above 0 up to 1)",
                                        Excerpt(rest)));
            return true;
        }
        if (word == "frames") {
            int64_t n = 0;
            if (!ParseInt(rest, n) || n < 1 || n > kMaxInputFrames)
                return Fail(why, fmt::format("bad frame count '{}' (1 to {})", Excerpt(rest),
                                             kMaxInputFrames));
            // Only noted here; Finish checks the statements against it, since they may come before
            // or after this line.
            m_frames = n;
            m_framesLine = line;
            return true;
        }
        return Fail(why, fmt::format("unknown statement '{}' (expected at, from, screen, scene, "
                                     "seed, frame_time or frames)",
                                     Excerpt(word)));
    }

    std::optional<InputTimeline> Finish(std::string& why) {
        // Must come first: it adds the touch events to m_events, and the last frame and the sort
        // below need them.
        NumberFingers();
        int64_t last = -1;
        for (const TimedEvent& t : m_events) last = std::max(last, t.frame);
        // The check looks at where statements start. One that starts in time but runs past the end
        // is cut short: with 'frames 100', a press at frame 99 is kept and its release at frame
        // 100 is left out by the loop below.
        for (const TimedEvent& t : m_starts)
            if (m_frames && t.frame >= *m_frames) {
                why = fmt::format(
                    "line {}: frame {} is past the script's end ('frames {}' at "
                    "line {})",
                    t.line, t.frame, *m_frames, m_framesLine);
                return std::nullopt;
            }
        // Without a frames line the script ends with its last event: 'at frame 30 press l'
        // releases at 31, giving 32 frames. A script without events gives 0.
        const int64_t total = m_frames.value_or(last + 1);
        // The sort must be stable, so that a click's move stays ahead of its button press in the
        // same frame. Releases sort first through the order of Slot.
        std::stable_sort(m_events.begin(), m_events.end(), [](const auto& a, const auto& b) {
            return a.frame != b.frame ? a.frame < b.frame : a.slot < b.slot;
        });
        // frame is the first frame not yet covered by a run. For events at 30 and 31 with total 32
        // the runs are 30 quiet frames, then 1 and 1; no gap is left between them and no tail
        // follows.
        int64_t frame = 0;
        for (size_t i = 0; i < m_events.size() && m_events[i].frame < total;) {
            const int64_t at = m_events[i].frame;
            if (at > frame) m_t.runs.push_back({m_dt, at - frame, {}});
            InputTimeline::Run run{m_dt, 1, {}};
            for (; i < m_events.size() && m_events[i].frame == at; ++i)
                run.events.push_back(m_events[i].event);
            m_t.runs.push_back(std::move(run));
            frame = at + 1;
        }
        if (total > frame) m_t.runs.push_back({m_dt, total - frame, {}});
        return std::move(m_t);
    }

private:
    static bool Fail(std::string& why, std::string message) {
        why = std::move(message);
        return false;
    }

    // A frame number; one past the limit is named as such.
    static bool Frame(std::string_view w, int64_t& frame, const char* usage, std::string& why) {
        if (!ParseInt(w, frame) || frame < 0) return Fail(why, usage);
        if (frame > kMaxInputFrames)
            return Fail(why, fmt::format("frame {} is past the last a script may use ({})", frame,
                                         kMaxInputFrames));
        return true;
    }

    // "at frame N ACTION" or "from frame A to B ACTION".
    bool TimedStatement(bool range, std::string_view rest, std::string& why) {
        const char* usage = range ? "expected 'from frame A to B ...'" : "expected 'at frame N ...'";
        int64_t first = 0, last = 0;
        if (SplitWord(rest) != "frame") return Fail(why, usage);
        if (!Frame(SplitWord(rest), first, usage, why)) return false;
        if (range) {
            if (SplitWord(rest) != "to") return Fail(why, usage);
            if (!Frame(SplitWord(rest), last, usage, why)) return false;
            if (last < first)
                return Fail(why, fmt::format("frame {} comes before {}", last, first));
        }
        const std::string_view action = SplitWord(rest);
        if (!range) {
            // "… for N frames" sets how long a press, touch or click lasts (1 frame by default).
            int64_t frames = 1;
            // Taken off the end of rest before the action is parsed, so the action's own parser
            // doesn't see it. In a range 'for' is not read here, as B sets the end.
            if (!TakeDuration(rest, frames, why)) return false;
            // last is the final frame held, so releases go on last + 1: frame 10 for 3 frames
            // holds 10, 11 and 12 and lets go at 13.
            last = first + frames - 1;
        }
        m_starts.push_back({first, Slot::Other, m_line, {}});
        // A drag from frame 10 to 14 counts 14 - 10 + 2 = 6: down at 10, moves at 11 to 14, up at
        // 15. One that stays in place makes fewer, so this is an upper bound.
        const int64_t events = action == "drag"    ? last - first + 2  // down, moves, up
                               : action == "click" ? 3
                               : action == "accel" || action == "event" ? 1
                                                   : 2;
        if (!Budget(events, why)) return false;
        if (action == "press" || action == "hold") {
            if ((action == "hold") != range)
                return Fail(why, range ? "use 'hold' with 'from frame … to …'"
                                       : "use 'press' with 'at frame …'");
            return Key(rest, first, last, why);
        }
        if (action == "touch" || action == "drag")
            return Touch(action == "drag", rest, first, last, why);
        if (action == "click") return Click(rest, first, last, why);
        // These two happen in one frame, so after 'from' they fall through to the unknown action
        // error.
        if (action == "accel" && !range) {
            Vec3 g;
            if (!Numbers(rest, &g.x, 3)) return Fail(why, "expected 'accel X,Y,Z' (g)");
            Add(first, InputEvent::Accelerometer(g));
            return true;
        }
        if (action == "event" && !range) {
            InputEvent e;
            if (!ParseInputEvent(rest, e, &why)) return false;
            Add(first, e);
            return true;
        }
        return Fail(why, fmt::format("unknown action '{}' (expected press, hold, touch, drag, "
                                     "click, accel or event)",
                                     Excerpt(action)));
    }

    static bool TakeDuration(std::string_view& rest, int64_t& frames, std::string& why) {
        // Searches from the end, so a name may itself contain " for ". 'l for 5 frames' sets
        // frames to 5 and leaves 'l'.
        const size_t at = rest.rfind(" for ");
        if (at == std::string_view::npos) return true;
        std::string_view tail = rest.substr(at + 5);
        const std::string_view count = SplitWord(tail);
        if (tail != "frames" && tail != "frame") return true;  // part of a name, not a duration
        if (!ParseInt(count, frames) || frames < 1 || frames > kMaxInputFrames)
            return Fail(why,
                        fmt::format("bad duration '{}' (whole frames, at least 1)", Excerpt(count)));
        rest = Trim(rest.substr(0, at));
        return true;
    }

    // "X,Y" (spaces around the comma allowed) into n floats.
    static bool Numbers(std::string_view text, float* out, int n) {
        for (int i = 0; i < n; ++i) {
            // The last number takes all remaining text, so for n = 2 the text "1,2,3" hands "2,3"
            // to ParseFloat instead of dropping the 3.
            const size_t comma = i + 1 < n ? text.find(',') : text.size();
            if (comma == std::string_view::npos) return false;
            if (!ParseFloat(text.substr(0, comma), out[i])) return false;
            text = comma < text.size() ? text.substr(comma + 1) : std::string_view{};
        }
        return true;
    }

    // "X,Y" or, for a drag, "X1,Y1 to X2,Y2".
    static bool Points(std::string_view rest, bool drag, Vec2& from, Vec2& to) {
        if (!drag) {
            const bool ok = Numbers(rest, &from.x, 2);
            // Equal ends mark a touch that stays in place; NumberFingers makes no moves for it.
            to = from;
            return ok;
        }
        const size_t sep = rest.find(" to ");
        return sep != std::string_view::npos && Numbers(rest.substr(0, sep), &from.x, 2) &&
               Numbers(rest.substr(sep + 4), &to.x, 2);
    }

    bool Key(std::string_view name, int64_t first, int64_t last, std::string& why) {
        name = Trim(name);
        if (name.empty()) return Fail(why, "missing key name");
        std::string lower(name);
        // tolower needs a value in unsigned char range; a negative char would be undefined
        // behaviour.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // "joystick N button B" is a controller's button, not a keyboard key.
        std::string_view rest = lower;
        if (SplitWord(rest) == "joystick") {
            int joystick = 0, button = 0;
            // || runs left to right, so each SplitWord takes the next word: the number, 'button',
            // then the button's number.
            if (!ParseInt(SplitWord(rest), joystick) || SplitWord(rest) != "button" ||
                !ParseInt(SplitWord(rest), button) || !rest.empty() || joystick < 1 || button < 0)
                return Fail(why, "expected 'joystick N button B' (N from 1, B from 0)");
            Add(first, InputEvent::JoystickButton(joystick, button, true));
            Add(last + 1, InputEvent::JoystickButton(joystick, button, false));
            return true;
        }
        if (!IsKeyName(lower)) return Fail(why, fmt::format("unknown key '{}'", Excerpt(lower)));
        Add(first, InputEvent::Key(lower, true));
        Add(last + 1, InputEvent::Key(lower, false));
        return true;
    }

    bool Touch(bool drag, std::string_view rest, int64_t first, int64_t last, std::string& why) {
        TouchSpan span{first, last + 1, {}, {}, m_line};
        if (!Points(rest, drag, span.from, span.to))
            return Fail(why, drag ? "expected 'drag X1,Y1 to X2,Y2'" : "expected 'touch X,Y'");
        m_touches.push_back(span);
        return true;
    }

    bool Click(std::string_view rest, int64_t first, int64_t last, std::string& why) {
        Vec2 at, unused;
        if (!Points(rest, false, at, unused)) return Fail(why, "expected 'click X,Y'");
        Add(first, InputEvent::Mouse(T::MouseMove, at));
        Add(first, InputEvent::Mouse(T::MouseDown, at, 0));
        Add(last + 1, InputEvent::Mouse(T::MouseUp, at, 0));
        return true;
    }

    // Fingers are numbered as a touch screen does: the lowest one not down at the time.
    void NumberFingers() {
        std::stable_sort(m_touches.begin(), m_touches.end(),
                         [](const TouchSpan& a, const TouchSpan& b) { return a.down < b.down; });
        // Points into m_touches, which must not grow or be sorted again during the loop.
        std::vector<std::pair<int, const TouchSpan*>> placed;
        for (const TouchSpan& s : m_touches) {
            int finger = 0;
            auto busy = [&](int f) {
                return std::any_of(placed.begin(), placed.end(), [&](const auto& p) {
                    // Both ends count as busy, so a finger lifted at frame 13 is not reused by a
                    // touch that starts at 13. With spans 10 to 13 and 13 to 15, the second gets
                    // finger 1; starting at 14 it would get 0.
                    return p.first == f && p.second->down <= s.up && s.down <= p.second->up;
                });
            };
            while (busy(finger)) ++finger;
            placed.emplace_back(finger, &s);
            m_line = s.line;
            Add(s.down, InputEvent::Touch(T::TouchDown, finger, s.from));
            // For a drag from 0,0 to 100,0 over frames 10 to 14, up is 15 and moves is 4, which
            // puts x at 25, 50, 75 and 100 on frames 11 to 14. Held for one frame, moves is 0: the
            // loop does not run, nothing divides by zero, and the lift carries the end point.
            const int64_t moves = s.up - 1 - s.down;  // frames after the press while held
            for (int64_t i = 1; s.from != s.to && i <= moves; ++i)
                Add(s.down + i,
                    InputEvent::Touch(T::TouchMove, finger,
                                      s.from + (s.to - s.from) * (float(i) / float(moves))));
            Add(s.up, InputEvent::Touch(T::TouchUp, finger, s.to));
        }
    }

    // Statements are checked against the event budget before they expand, so a long drag is
    // refused at its line instead of filling memory.
    bool Budget(int64_t events, std::string& why) {
        m_budget += events;
        if (m_budget <= kMaxScriptEvents) return true;
        return Fail(why, fmt::format("the script makes more than {} input events", kMaxScriptEvents));
    }

    void Add(int64_t frame, InputEvent e) {
        // The slot comes from the event itself, so a release written through the event action is
        // sorted first too.
        const bool release = e.type == T::KeyUp || e.type == T::TouchUp || e.type == T::MouseUp ||
                             e.type == T::JoystickButtonUp;
        m_events.push_back({frame, release ? Slot::Release : Slot::Other, m_line, std::move(e)});
    }

    InputTimeline m_t;
    float m_dt = 1.0f / 60.0f;
    std::optional<int64_t> m_frames;
    int m_framesLine = 0;
    int m_line = 0;
    std::vector<TimedEvent> m_events;
    std::vector<TimedEvent> m_starts;  // first frame of each timed statement, for checks
    std::vector<TouchSpan> m_touches;
    int64_t m_budget = 0;  // events the statements so far expand into
};

}  // namespace

std::optional<InputTimeline> ParseInputScript(std::string_view text, std::string* error) {
    std::string why;
    auto fail = [&](std::string message) -> std::optional<InputTimeline> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!replay_text::CheckText(text, kMaxInputLineBytes, why)) return fail(why);
    replay_text::Lines lines(text);
    ScriptCompiler script;
    std::string_view line;
    while (lines.Next(line)) {
        const size_t hash = line.find('#');
        // Without '#' hash is npos and substr takes the whole line. A '#' inside a scene name also
        // starts a comment.
        const std::string_view statement = Trim(line.substr(0, hash));
        if (statement.empty()) continue;
        if (!script.Statement(statement, lines.number(), why))
            return fail(fmt::format("line {}: {}", lines.number(), why));
    }
    std::optional<InputTimeline> t = script.Finish(why);
    // Finish names the line in its own message, so none is added here.
    if (!t) return fail(why);
    return t;
}

}  // namespace jl
