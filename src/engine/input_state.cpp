// The device-independent input service: applies the frame's queued InputEvents in the Input
// phase and answers platform/input.h from the resulting state. It runs in every engine (headless
// included); the SDL back-end only feeds it events.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"

namespace jl {
namespace {

// Events wait in pending until the next Input phase, which moves them to applied, where they stay
// readable until the phase after that. muted drops events from devices only.
struct EventQueue {
    std::vector<InputEvent> pending;
    std::vector<InputEvent> applied;
    bool muted = false;
};

// Function-local, so events can be pushed while no InputSystem exists; they wait for the first
// Run. The InputSystem destructor empties it, since the queue itself outlives an engine.
EventQueue& Queue() {
    static EventQueue q;
    return q;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Key names in lower case looked up as asked, without building a string (keys are read every
// frame).
struct NameHash {
    using is_transparent = void;
    // With is_transparent here and equal_to<> in the map, find accepts a string_view. That works
    // because the standard library hashes a string and a string_view with the same text alike.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// A lower-cased copy of a name for one lookup. Names of up to 64 bytes go into the member buffer,
// longer ones fall back to a string. The view points into the object itself, so it is valid only
// while that object lives, and a copy's view would still point at the source.
class LowerName {
public:
    explicit LowerName(std::string_view s) {
        if (s.size() > sizeof m_buffer) {
            m_long = Lower(s);
            m_view = m_long;
            return;
        }
        for (size_t i = 0; i < s.size(); ++i)
            m_buffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        m_view = std::string_view(m_buffer, s.size());
    }
    std::string_view view() const { return m_view; }

private:
    char m_buffer[64];
    std::string m_long;
    std::string_view m_view;
};

// Names a joystick button as it appears in the key map: (2, 3) gives "joystick 2 button 3", while
// (0, 3) gives "joystick button 3", the entry shared by all joysticks.
std::string JoystickKey(int joystick, int button) {
    return joystick > 0 ? fmt::format("joystick {} button {}", joystick, button)
                        : fmt::format("joystick button {}", button);
}

// A key, mouse button or joystick button. `held` counts sources so "joystick button 3" stays
// held while any joystick holds its button 3.
struct KeyState {
    int held = 0;
    // Set when the key goes from 0 to 1 sources and cleared by the next BeginFrame. A key tapped
    // within one frame has down and up both true while held is back at 0.
    bool down = false;
    bool up = false;
};

// One touch, from its down until BeginFrame drops it in the frame after its end. Once ended or
// endPending is set it no longer answers to its finger id, so the same finger can already have a
// newer record.
struct TouchRec {
    Touch touch;
    Vec2 frameStart{0};       // position when the frame began
    float lastChange = 0;     // unscaled time of the last change
    bool began = false;       // in this frame
    bool ended = false;       // Ended or Canceled this frame (removed next frame)
    bool endPending = false;  // lifted in the frame it began: reported as ended next frame
    TouchPhase endPhase = TouchPhase::Ended;
    Vec2 endPosition{0};
    // Tells a touch made by mouse button 0 from a real finger, as both can use finger id 0.
    bool fromMouse = false;
};

// Joystick n lives at index n - 1 of m_joysticks. A removed one keeps its slot, reset to this
// empty state, so the others keep their numbers.
struct Joystick {
    std::string name;
    bool connected = false;
    std::vector<float> axes;
    std::set<int> held;
};

constexpr float kTiltEmulationMax = 60;     // degrees
constexpr float kTiltEmulationSpeed = 180;  // degrees per second
constexpr float kStickDeadZone = 0.19f;
constexpr float kAxisSensitivity = 3;  // units per second towards the key goal
constexpr int kMaxJoysticks = 16;      // numbers beyond (a bad script) are ignored

class InputSystem;
// Set and cleared by the constructor and destructor below. The free query functions answer with
// neutral values while it is null.
InputSystem* g_input = nullptr;

// Holds the input state between frames. Run is the only place that changes what queries answer:
// BeginFrame drops last frame's one-frame facts, Apply takes events in the order they were pushed,
// and FinishFrame derives touches, tilt and axes from the result. Answers therefore stay the same
// between two Input phases.
class InputSystem : public EngineSystem {
public:
    InputSystem() {
        g_input = this;
        for (const char* name : {"Horizontal", "Vertical", "Jump"}) m_axes[name] = {};
    }
    ~InputSystem() override {
        g_input = nullptr;
        EventQueue& q = Queue();
        q.pending.clear();
        q.applied.clear();
        q.muted = false;
    }

    void Run(Phase phase) override {
        if (phase != Phase::Input) return;
        BeginFrame();
        EventQueue& q = Queue();
        // After the swap pending holds the previous frame's events, which the clear drops. Both
        // vectors keep their memory and trade places, so a steady flow of events need not grow
        // them again.
        q.applied.swap(q.pending);
        q.pending.clear();
        for (const InputEvent& e : q.applied) Apply(e);
        FinishFrame();
    }

    // --- queries ---
    const KeyState* Key(std::string_view name) const {
        auto it = m_keys.find(LowerName(name).view());
        return it == m_keys.end() ? nullptr : &it->second;
    }
    bool focusLost() const { return m_focusLost; }
    bool AnyKey(bool downOnly) const {
        for (const auto& [name, k] : m_keys)
            if (downOnly ? k.down : k.held > 0) return true;
        return false;
    }
    Vec2 mouse() const { return m_mouse; }
    Vec2 scroll() const { return m_scroll; }
    bool mousePresent() const { return m_mousePresent; }
    const std::vector<Touch>& touches() const { return m_touchList; }
    // The first sensor reading replaces the emulation for as long as this object lives: nothing
    // resets m_hasSensor.
    Vec3 acceleration() const { return m_hasSensor ? m_sensor : m_emulated; }
    const std::vector<Joystick>& joysticks() const { return m_joysticks; }

    // Joystick 0 means the first connected one, and the others are not tried even if it lacks the
    // axis. Unknown joysticks and axes read 0.
    float JoystickAxis(int joystick, int axis) const {
        if (joystick == 0) {
            for (const Joystick& j : m_joysticks)
                if (j.connected) return axis >= 0 && axis < int(j.axes.size()) ? j.axes[axis] : 0;
            return 0;
        }
        if (joystick < 1 || joystick > int(m_joysticks.size())) return 0;
        const Joystick& j = m_joysticks[joystick - 1];
        return axis >= 0 && axis < int(j.axes.size()) ? j.axes[axis] : 0;
    }

    // The same three names the constructor puts in m_axes; a new axis has to go in both.
    bool KnownAxis(std::string_view name) const {
        return name == "Horizontal" || name == "Vertical" || name == "Jump";
    }
    float Axis(std::string_view name, bool raw) const {
        auto it = m_axes.find(std::string(name));
        if (it == m_axes.end()) {
            // insert reports whether the name is new, so a script that reads a bad axis every
            // frame logs one line only.
            if (m_reported.insert(std::string(name)).second)
                LogError("Input axis {} is not set up", name);
            return 0;
        }
        return raw ? it->second.raw : it->second.smooth;
    }

private:
    struct AxisState {
        float keys = 0;  // smoothed key part
        float raw = 0;
        float smooth = 0;
    };

    void BeginFrame() {
        m_focusLost = false;
        for (auto& [name, k] : m_keys) k.down = k.up = false;
        m_scroll = Vec2(0);
        // Ended touches go first, and only then do postponed ends become real. In the other order
        // a touch ended by this call would be erased before a query could see it end.
        std::erase_if(m_touches, [](const TouchRec& r) { return r.ended; });
        for (TouchRec& r : m_touches) {
            r.began = false;
            // Taken before End moves the position, so the last step is part of the delta: a tap
            // begun at x 10 and lifted in the same frame at x 14 shows Began, then Ended with a
            // delta of 4.
            r.frameStart = r.touch.position;
            if (r.endPending) {
                r.endPending = false;
                End(r, r.endPhase, r.endPosition);
            }
        }
    }

    // Sets the edges on the first press and the last release only. With button 3 pressed and then
    // released on two joysticks, the shared key counts 1, 2, 1, 0: down is set at the first step
    // and up at the last.
    void Press(const std::string& name, bool down) {
        KeyState& k = m_keys[name];
        if (down) {
            if (k.held++ == 0) k.down = true;
        } else if (k.held > 0) {
            if (--k.held == 0) k.up = true;
        }
    }
    // Plain keys and mouse buttons have one source: repeated downs are not counted.
    void PressSingle(const std::string& name, bool down) {
        KeyState& k = m_keys[name];
        if (down == (k.held > 0)) return;
        Press(name, down);
    }

    // Feeds two keys, the joystick's own and the shared one. Only a real change of the held set
    // gets through: insert fails for a button already down, and erase returns 0 for one that is
    // not.
    void JoystickButton(int joystick, int button, bool down) {
        if (joystick < 1 || joystick > kMaxJoysticks) return;
        Joystick& j = Slot(joystick);
        if (down ? !j.held.insert(button).second : j.held.erase(button) == 0) return;
        Press(JoystickKey(joystick, button), down);
        Press(JoystickKey(0, button), down);
    }

    // The number must be at least 1. Growing may add empty, unconnected slots for lower numbers,
    // and it invalidates references from earlier calls.
    Joystick& Slot(int joystick) {
        if (int(m_joysticks.size()) < joystick) m_joysticks.resize(joystick);
        return m_joysticks[joystick - 1];
    }

    // Skips touches that are over or about to be, so late events cannot move them. The pointer is
    // good until m_touches next grows or loses a record.
    TouchRec* FindTouch(int finger) {
        for (TouchRec& r : m_touches)
            if (r.touch.fingerId == finger && !r.ended && !r.endPending) return &r;
        return nullptr;
    }
    bool HasRealTouch() const {
        return std::any_of(m_touches.begin(), m_touches.end(),
                           [](const TouchRec& r) { return !r.fromMouse && !r.ended; });
    }

    void End(TouchRec& r, TouchPhase phase, Vec2 position) {
        r.touch.phase = phase;
        r.touch.position = position;
        r.ended = true;
    }

    // Real fingers win over the mouse: a mouse press makes no touch while a finger is down, and a
    // finger cancels the mouse's touch.
    void TouchDown(int finger, Vec2 pos, bool fromMouse) {
        if (fromMouse && HasRealTouch()) return;
        if (!fromMouse)  // a real finger takes over from the mouse
            for (TouchRec& r : m_touches)
                if (r.fromMouse && !r.ended) LiftTouch(r, TouchPhase::Canceled, r.touch.position);
        // A second down without an up between them ends the older touch, so one finger never has
        // two live records.
        if (TouchRec* old = FindTouch(finger)) LiftTouch(*old, TouchPhase::Canceled, pos);
        TouchRec r;
        r.touch.fingerId = finger;
        r.touch.position = r.frameStart = pos;
        r.touch.phase = TouchPhase::Began;
        r.lastChange = Time::unscaledTime();
        r.began = true;
        r.fromMouse = fromMouse;
        m_touches.push_back(r);
    }
    void TouchMove(int finger, Vec2 pos, bool fromMouse) {
        TouchRec* r = FindTouch(finger);
        // A real finger 0 may have taken over from the mouse; without this check later mouse moves
        // would drag the finger's touch.
        if (r && r->fromMouse == fromMouse) r->touch.position = pos;
    }
    void TouchUp(int finger, Vec2 pos, TouchPhase phase, bool fromMouse) {
        TouchRec* r = FindTouch(finger);
        if (r && r->fromMouse == fromMouse) LiftTouch(*r, phase, pos);
    }
    // A touch lifted in the frame it began still shows Began once; it ends the next frame.
    void LiftTouch(TouchRec& r, TouchPhase phase, Vec2 pos) {
        if (r.began) {
            // This hides the record from FindTouch at once, so a second tap of the finger in the
            // same frame gets a record of its own.
            r.endPending = true;
            r.endPhase = phase;
            r.endPosition = pos;
        } else {
            End(r, phase, pos);
        }
    }

    void Apply(const InputEvent& e) {
        const Vec2 pos(e.value.x, e.value.y);
        using T = InputEvent::Type;
        switch (e.type) {
            case T::KeyDown:
            case T::KeyUp:
                // The map stores keys in lower case, and GetHeld looks them up without converting.
                // A parsed event keeps the case it was written in, so it is lowered here.
                PressSingle(Lower(e.key), e.type == T::KeyDown);
                break;
            case T::MouseMove:
                MouseAt(pos);
                if (GetHeld("mouse 0")) TouchMove(0, pos, true);
                break;
            case T::MouseDown:
            case T::MouseUp: {
                const bool down = e.type == T::MouseDown;
                MouseAt(pos);
                PressSingle(fmt::format("mouse {}", e.id), down);
                // The main button also acts as finger 0, so code that reads touches works with a
                // mouse.
                if (e.id == 0) {
                    if (down)
                        TouchDown(0, pos, true);
                    else
                        TouchUp(0, pos, TouchPhase::Ended, true);
                }
                break;
            }
            case T::MouseWheel:
                m_scroll += pos;
                break;
            case T::MouseLeave:
                m_mousePresent = false;
                break;
            case T::TouchDown:
                TouchDown(e.id, pos, false);
                break;
            case T::TouchMove:
                TouchMove(e.id, pos, false);
                break;
            case T::TouchUp:
                TouchUp(e.id, pos, TouchPhase::Ended, false);
                break;
            case T::TouchCancel:
                TouchUp(e.id, pos, TouchPhase::Canceled, false);
                break;
            case T::JoystickAdded:
                if (e.id >= 1 && e.id <= kMaxJoysticks) {
                    Joystick& j = Slot(e.id);
                    j.name = e.key;
                    j.connected = true;
                }
                break;
            case T::JoystickRemoved:
                if (e.id >= 1 && e.id <= int(m_joysticks.size())) ReleaseJoystick(e.id);
                break;
            case T::JoystickButtonDown:
            case T::JoystickButtonUp:
                JoystickButton(e.id, e.index, e.type == T::JoystickButtonDown);
                break;
            case T::JoystickAxis:
                // The index bound keeps one odd event from growing the axis list without limit. A
                // new axis fills any missing ones below it with 0.
                if (e.id >= 1 && e.id <= kMaxJoysticks && e.index >= 0 && e.index < 64) {
                    Joystick& j = Slot(e.id);
                    if (int(j.axes.size()) <= e.index) j.axes.resize(e.index + 1, 0);
                    j.axes[e.index] = Clamp(e.value.x, -1.0f, 1.0f);
                }
                break;
            case T::Acceleration:
                m_sensor = e.value;
                m_hasSensor = true;
                break;
            case T::FocusLost:
                // Events queued behind this one still apply in the same frame, so a key that goes
                // down after the loss counts as held. The flag itself lasts until the next
                // BeginFrame.
                ReleaseAll();
                m_focusLost = true;
                break;
        }
    }

    bool GetHeld(const std::string& name) const {
        auto it = m_keys.find(name);
        return it != m_keys.end() && it->second.held > 0;
    }

    void MouseAt(Vec2 pos) {
        m_mouse = pos;
        m_mousePresent = true;
    }

    void ReleaseJoystick(int joystick) {
        Joystick& j = m_joysticks[joystick - 1];
        // A copy, because JoystickButton erases from the set being walked. The buttons go up
        // before the slot is reset, or the shared key would go on counting this joystick.
        const std::set<int> held = j.held;
        for (int b : held) JoystickButton(joystick, b, false);
        j = Joystick{};
    }

    // Without focus no up events arrive: let go of everything so nothing stays stuck.
    void ReleaseAll() {
        // Joystick buttons go through JoystickButton first so that their held sets empty too. If
        // only the key counts were zeroed, the next press would look like a repeat and be dropped.
        for (int j = 1; j <= int(m_joysticks.size()); ++j) {
            const std::set<int> held = m_joysticks[j - 1].held;
            for (int b : held) JoystickButton(j, b, false);
        }
        for (auto& [name, k] : m_keys)
            if (k.held > 0) {
                k.held = 0;
                k.up = true;
            }
        for (TouchRec& r : m_touches)
            if (!r.ended && !r.endPending) LiftTouch(r, TouchPhase::Canceled, r.touch.position);
    }

    void FinishFrame() {
        const float now = Time::unscaledTime();
        m_touchList.clear();
        for (TouchRec& r : m_touches) {
            Touch& t = r.touch;
            if (r.began) {
                t.phase = TouchPhase::Began;
                // Movement within the first frame is not reported as a delta: position is already
                // the latest one, and next frame's delta starts from there.
                t.deltaPosition = Vec2(0);
                t.deltaTime = 0;
            } else {
                t.deltaPosition = t.position - r.frameStart;
                if (!r.ended)
                    t.phase =
                        t.deltaPosition == Vec2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
                // Only a move or the end resets lastChange, so still frames add up. Moves at 1.00
                // and 1.04 s with a still frame at 1.02 give 0.02 for the still frame and 0.04 for
                // the second move.
                t.deltaTime = now - r.lastChange;
                if (r.ended || t.phase == TouchPhase::Moved) r.lastChange = now;
            }
            m_touchList.push_back(t);
        }
        EmulateTilt();
        UpdateAxes();
    }

    // Keys k and j lean the emulated device up to 60 degrees either way and cancel out when both
    // are held. The result is a unit vector: no tilt gives (0, -1, 0), 60 degrees about (0.87,
    // -0.5, 0).
    void EmulateTilt() {
        const float goal =
            (GetHeld("k") ? kTiltEmulationMax : 0) - (GetHeld("j") ? kTiltEmulationMax : 0);
        m_tilt = MoveTowards(m_tilt, goal, kTiltEmulationSpeed * Time::unscaledDeltaTime());
        m_emulated = Vec3(std::sin(m_tilt * kDeg2Rad), -std::cos(m_tilt * kDeg2Rad), 0);
    }

    // Takes the strongest deflection among the connected joysticks, so an idle pad does not hide
    // the one in use. Below the dead zone the result is 0; above it the value passes unscaled, so
    // 0.2 stays 0.2.
    float Stick(int axis, float sign) const {
        float best = 0;
        for (const Joystick& j : m_joysticks) {
            if (!j.connected || axis >= int(j.axes.size())) continue;
            const float v = j.axes[axis] * sign;
            if (std::abs(v) > std::abs(best)) best = v;
        }
        return std::abs(best) < kStickDeadZone ? 0 : best;
    }
    float Keys(const char* neg1, const char* neg2, const char* pos1, const char* pos2) const {
        return float(GetHeld(pos1) || GetHeld(pos2)) - float(GetHeld(neg1) || GetHeld(neg2));
    }
    static float Larger(float a, float b) { return std::abs(a) >= std::abs(b) ? a : b; }

    // raw jumps to the key goal at once while smooth ramps; a stick goes into both without
    // smoothing. Reversing keys restarts from 0: with keys at 1 and the goal now -1, a 0.02 s
    // frame gives -0.06, not 0.94. Letting go has goal 0, so the value slides back instead.
    void Smooth(AxisState& a, float keyGoal, float stick, float dt) {
        if (keyGoal != 0 && a.keys != 0 && Sign(keyGoal) != Sign(a.keys)) a.keys = 0;  // snap
        a.keys = MoveTowards(a.keys, keyGoal, kAxisSensitivity * dt);
        a.raw = Larger(keyGoal, stick);
        a.smooth = Larger(a.keys, stick);
    }

    void UpdateAxes() {
        const float dt = Time::unscaledDeltaTime();
        Smooth(m_axes["Horizontal"], Keys("a", "left", "d", "right"),
               Stick(int(ControllerAxis::LeftX), 1), dt);
        // The -1 turns the stick's Y round, so a raw -1 reads as 1, like the w and up keys.
        Smooth(m_axes["Vertical"], Keys("s", "down", "w", "up"),
               Stick(int(ControllerAxis::LeftY), -1), dt);
        AxisState& jump = m_axes["Jump"];
        // Built once, to save formatting the name every frame. Joystick 0 makes it the A button of
        // any joystick.
        static const std::string jumpButton = JoystickKey(0, int(ControllerButton::A));
        jump.raw = jump.smooth = jump.keys = float(GetHeld("space") || GetHeld(jumpButton));
    }

    // An entry is added when an event first names a key and is not erased, so pointers returned by
    // Key stay valid while the system lives.
    std::unordered_map<std::string, KeyState, NameHash, std::equal_to<>> m_keys;
    Vec2 m_mouse{0};
    Vec2 m_scroll{0};
    bool m_mousePresent = false;
    std::vector<TouchRec> m_touches;
    std::vector<Touch> m_touchList;
    std::vector<Joystick> m_joysticks;
    bool m_hasSensor = false;
    bool m_focusLost = false;
    Vec3 m_sensor{0};
    Vec3 m_emulated{0, -1, 0};
    float m_tilt = 0;
    std::map<std::string, AxisState, std::less<>> m_axes;
    mutable std::set<std::string> m_reported;  // unknown axis names, logged once each
};

const SystemRegistration kRegistration(SystemSlot::Input, [](const EngineOptions&) {
    return std::make_unique<InputSystem>();
});

const KeyState* FindKey(std::string_view name) {
    return g_input ? g_input->Key(name) : nullptr;
}

}  // namespace

// --- events ---

InputEvent InputEvent::Key(std::string_view name, bool down) {
    InputEvent e;
    e.type = down ? Type::KeyDown : Type::KeyUp;
    e.key = Lower(name);
    return e;
}
InputEvent InputEvent::Mouse(Type type, Vec2 position, int button) {
    InputEvent e;
    e.type = type;
    e.id = button;
    e.value = Vec3(position, 0);
    return e;
}
InputEvent InputEvent::Touch(Type type, int finger, Vec2 position) {
    InputEvent e;
    e.type = type;
    e.id = finger;
    e.value = Vec3(position, 0);
    return e;
}
InputEvent InputEvent::JoystickButton(int joystick, int button, bool down) {
    InputEvent e;
    e.type = down ? Type::JoystickButtonDown : Type::JoystickButtonUp;
    e.id = joystick;
    e.index = button;
    return e;
}
InputEvent InputEvent::JoystickAxis(int joystick, int axis, float value) {
    InputEvent e;
    e.type = Type::JoystickAxis;
    e.id = joystick;
    e.index = axis;
    e.value.x = value;
    return e;
}
InputEvent InputEvent::Accelerometer(Vec3 g) {
    InputEvent e;
    e.type = Type::Acceleration;
    e.value = g;
    return e;
}

// Ignores the mute, so events pushed here still arrive while those from PushDevice are dropped.
void InputEvents::Push(const InputEvent& e) {
    Queue().pending.push_back(e);
}
void InputEvents::PushDevice(const InputEvent& e) {
    if (!Queue().muted) Queue().pending.push_back(e);
}
void InputEvents::SetDevicesMuted(bool muted) {
    Queue().muted = muted;
}
bool InputEvents::devicesMuted() {
    return Queue().muted;
}
// The events of the latest Input phase. The reference stays good, but the next Run replaces what
// it holds.
const std::vector<InputEvent>& InputEvents::applied() {
    return Queue().applied;
}
size_t InputEvents::pending() {
    return Queue().pending.size();
}

// --- queries ---

bool Input::GetKey(std::string_view name) {
    const KeyState* k = FindKey(name);
    return k && k->held > 0;
}
bool Input::GetKeyDown(std::string_view name) {
    // An edge survives a tap shorter than a frame: GetKey is then false, while this and GetKeyUp
    // are both true.
    const KeyState* k = FindKey(name);
    return k && k->down;
}
bool Input::GetKeyUp(std::string_view name) {
    const KeyState* k = FindKey(name);
    return k && k->up;
}
bool Input::anyKey() {
    return g_input && g_input->AnyKey(false);
}
bool Input::anyKeyDown() {
    return g_input && g_input->AnyKey(true);
}
bool Input::focusLost() {
    return g_input && g_input->focusLost();
}

bool Input::GetMouseButton(int button) {
    return GetKey(fmt::format("mouse {}", button));
}
bool Input::GetMouseButtonDown(int button) {
    return GetKeyDown(fmt::format("mouse {}", button));
}
bool Input::GetMouseButtonUp(int button) {
    return GetKeyUp(fmt::format("mouse {}", button));
}
Vec2 Input::mousePosition() {
    return g_input ? g_input->mouse() : Vec2(0);
}
Vec2 Input::mouseScrollDelta() {
    return g_input ? g_input->scroll() : Vec2(0);
}
bool Input::mousePresent() {
    return g_input && g_input->mousePresent();
}

const std::vector<Touch>& Input::touches() {
    static const std::vector<Touch> none;
    return g_input ? g_input->touches() : none;
}
int Input::touchCount() {
    return static_cast<int>(touches().size());
}
Touch Input::GetTouch(int index) {
    const auto& t = touches();
    return index >= 0 && index < int(t.size()) ? t[index] : Touch{};
}

Vec3 Input::acceleration() {
    return g_input ? g_input->acceleration() : Vec3(0);
}

float Input::GetAxis(std::string_view name) {
    return g_input ? g_input->Axis(name, false) : 0;
}
float Input::GetAxisRaw(std::string_view name) {
    return g_input ? g_input->Axis(name, true) : 0;
}
bool Input::HasAxis(std::string_view name) {
    return g_input && g_input->KnownAxis(name);
}

std::vector<std::string> Input::GetJoystickNames() {
    // Entry i is joystick i + 1; a removed joystick leaves an empty name so the rest keep their
    // places.
    std::vector<std::string> names;
    if (g_input)
        for (const Joystick& j : g_input->joysticks()) names.push_back(j.connected ? j.name : "");
    return names;
}
float Input::GetJoystickAxis(int joystick, int axis) {
    return g_input ? g_input->JoystickAxis(joystick, axis) : 0;
}
bool Input::GetJoystickButton(int joystick, ControllerButton button) {
    return GetKey(JoystickKey(joystick, static_cast<int>(button)));
}

// --- text form ---

namespace {

struct TypeName {
    InputEvent::Type type;
    const char* name;
    // Letters follow the order of the line. There may be no more of i and f than Slots holds, and
    // s must come last because it takes all that is left.
    const char* args;  // i: int, f: float, s: the rest of the line (a name)
};
constexpr TypeName kTypeNames[] = {
    {InputEvent::Type::KeyDown, "key_down", "s"},
    {InputEvent::Type::KeyUp, "key_up", "s"},
    {InputEvent::Type::MouseMove, "mouse_move", "ff"},
    {InputEvent::Type::MouseDown, "mouse_down", "iff"},
    {InputEvent::Type::MouseUp, "mouse_up", "iff"},
    {InputEvent::Type::MouseWheel, "mouse_wheel", "ff"},
    {InputEvent::Type::MouseLeave, "mouse_leave", ""},
    {InputEvent::Type::TouchDown, "touch_down", "iff"},
    {InputEvent::Type::TouchMove, "touch_move", "iff"},
    {InputEvent::Type::TouchUp, "touch_up", "iff"},
    {InputEvent::Type::TouchCancel, "touch_cancel", "iff"},
    {InputEvent::Type::JoystickAdded, "joystick_added", "is"},
    {InputEvent::Type::JoystickRemoved, "joystick_removed", "i"},
    {InputEvent::Type::JoystickButtonDown, "joystick_button_down", "ii"},
    {InputEvent::Type::JoystickButtonUp, "joystick_button_up", "ii"},
    {InputEvent::Type::JoystickAxis, "joystick_axis", "iif"},
    {InputEvent::Type::Acceleration, "accel", "fff"},
    {InputEvent::Type::FocusLost, "focus_lost", ""},
};

// Where each argument letter of a type lives in the event, in order.
struct Slots {
    int* ints[2];
    float* floats[3];
};
// The pointers lead into e, so they are valid only while that very object lives. Joystick button
// and axis events use index as their second int; their spare float slots are null, as no row of
// theirs has more than one f.
Slots SlotsOf(InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::JoystickButtonDown:
        case T::JoystickButtonUp:
        case T::JoystickAxis:
            return {{&e.id, &e.index}, {&e.value.x, nullptr, nullptr}};
        default:
            return {{&e.id, nullptr}, {&e.value.x, &e.value.y, &e.value.z}};
    }
}

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

// Accepts the named keys in either case, or a single character. Names such as "mouse 0" are
// refused, as buttons have event types of their own.
bool IsKeyName(std::string_view name) {
    static const std::vector<std::string> named = [] {
        std::vector<std::string> n = {
            "return", "escape", "backspace", "tab", "space", "caps lock", "printscreen",
            "scrolllock", "pause", "insert", "home", "page up", "delete", "end", "page down",
            "right", "left", "down", "up", "numlock", "enter", "equals", "application", "menu",
            "left ctrl", "left shift", "left alt", "left cmd", "right ctrl", "right shift",
            "right alt", "right cmd", "[.]", "[/]", "[*]", "[-]", "[+]"};
        for (int i = 1; i <= 24; ++i) n.push_back(fmt::format("f{}", i));
        for (int i = 0; i <= 9; ++i) n.push_back(fmt::format("[{}]", i));
        std::sort(n.begin(), n.end());
        return n;
    }();
    const std::string lower = Lower(name);
    if (std::binary_search(named.begin(), named.end(), lower)) return true;
    // One printable character: ASCII, or one UTF-8 sequence (keys of other layouts).
    const auto lead = static_cast<unsigned char>(lower.empty() ? 0 : lower[0]);
    // The first byte tells how long a UTF-8 sequence is; 0 marks a continuation byte, which cannot
    // start one. For the bytes C3 A9 the length is 2, and A9 passes the continuation test below.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lower.size() != length) return false;
    if (length == 1) return lead > ' ' && lead < 0x7F;
    return std::all_of(lower.begin() + 1, lower.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
}

std::string FormatInputEvent(const InputEvent& event) {
    InputEvent e = event;
    const TypeName* tn = nullptr;
    for (const TypeName& t : kTypeNames)
        if (t.type == e.type) tn = &t;
    if (!tn) return "?";
    std::string out = tn->name;
    Slots slots = SlotsOf(e);
    int ni = 0, nf = 0;
    for (const char* a = tn->args; *a; ++a) {
        if (*a == 'i') out += fmt::format(" {}", *slots.ints[ni++]);
        if (*a == 'f') out += fmt::format(" {}", *slots.floats[nf++]);
        if (*a == 's') out += " " + e.key;
    }
    return out;
}

// Reads a line in the form FormatInputEvent writes, eating it from the front word by word. out is
// assigned only after the whole line has passed, so a failure leaves it unchanged.
bool ParseInputEvent(std::string_view line, InputEvent& out, std::string* error) {
    auto skipSpaces = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    auto word = [&line, &skipSpaces] {
        skipSpaces();
        size_t n = 0;
        while (n < line.size() && line[n] != ' ' && line[n] != '\t') ++n;
        std::string_view w = line.substr(0, n);
        line.remove_prefix(n);
        return w;
    };
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    const std::string_view name = word();
    const TypeName* tn = nullptr;
    for (const TypeName& t : kTypeNames)
        if (name == t.name) tn = &t;
    if (!tn) return Fail(error, fmt::format("unknown input event '{}'", Excerpt(name)));
    InputEvent e;
    e.type = tn->type;
    Slots slots = SlotsOf(e);
    int ni = 0, nf = 0, argNo = 0;
    for (const char* a = tn->args; *a; ++a) {
        ++argNo;
        if (*a == 's') {
            skipSpaces();
            if (line.empty()) return Fail(error, fmt::format("{}: missing name", name));
            e.key = std::string(line);
            line = {};
            const bool isKey = e.type == InputEvent::Type::KeyDown || e.type == InputEvent::Type::KeyUp;
            if (isKey && !IsKeyName(e.key))
                return Fail(error, fmt::format("{}: unknown key '{}'", name, Excerpt(e.key)));
            continue;
        }
        const std::string_view w = word();
        // Arguments count from 1: "mouse_down 0 5" reports missing argument 3.
        if (w.empty()) return Fail(error, fmt::format("{}: missing argument {}", name, argNo));
        std::from_chars_result r{};
        if (*a == 'i')
            r = std::from_chars(w.data(), w.data() + w.size(), *slots.ints[ni++]);
        else
            r = std::from_chars(w.data(), w.data() + w.size(), *slots.floats[nf++]);
        // The whole word must be used up, so "12x" fails. from_chars accepts "inf" and "nan",
        // which the last test refuses before they can reach positions and axes.
        if (r.ec != std::errc() || r.ptr != w.data() + w.size() ||
            (*a == 'f' && !std::isfinite(*slots.floats[nf - 1])))
            return Fail(error, fmt::format("{}: bad number '{}'", name, Excerpt(w)));
    }
    skipSpaces();
    if (!line.empty())
        return Fail(error, fmt::format("{}: unexpected '{}'", name, Excerpt(line)));
    out = std::move(e);
    return true;
}

}  // namespace jl
