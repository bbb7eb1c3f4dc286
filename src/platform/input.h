// Player input: keys, mouse, touches, game controllers and the accelerometer.
//
// Everything the game reads here is derived from one ordered stream of InputEvents per frame.
// Devices (the SDL back-end), tests, scripted input and replays all feed that stream through
// InputEvents; in the Input phase of each frame the queued events are applied in order and the
// state below is what the rest of the frame reads. Capturing InputEvents::applied() after the
// Input phase of every frame (with the frame time) is therefore enough to replay a session.
//
// Screen positions (mouse, touches) are in pixels with the origin at the BOTTOM-LEFT corner of
// the screen and y growing upwards, the same convention as the user interface (platform/ui.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace jl {

// --- the event stream ---------------------------------------------------------------------------
struct InputEvent {
    enum class Type {
        KeyDown,  // key: name ("a", "left", "space", "f11", "left shift", "[1]" …)
        KeyUp,
        MouseMove,  // value.xy: position
        MouseDown,  // id: button (0 left, 1 right, 2 middle); value.xy: position
        MouseUp,
        MouseWheel,  // value.xy: scroll (y > 0 away from the user)
        MouseLeave,  // the mouse left the window
        TouchDown,   // id: finger (small number, lowest free first); value.xy: position
        TouchMove,
        TouchUp,
        TouchCancel,         // the system took the touch away (no click, no tap)
        JoystickAdded,       // id: joystick number (1, 2, …); key: device name
        JoystickRemoved,     // id: joystick number
        JoystickButtonDown,  // id: joystick number; index: button number
        JoystickButtonUp,
        JoystickAxis,  // id: joystick number; index: axis; value.x: −1 … 1
        Acceleration,  // value: acceleration in g (x right, y up the screen, z out of it)
        FocusLost,     // held keys, buttons and touches are let go (focus lost, app in background)
    };
    Type type = Type::KeyDown;
    int id = 0;
    int index = 0;
    Vec3 value{0};
    std::string key;

    static InputEvent Key(std::string_view name, bool down);
    static InputEvent Mouse(Type type, Vec2 position, int button = 0);
    static InputEvent Touch(Type type, int finger, Vec2 position);
    static InputEvent JoystickButton(int joystick, int button, bool down);
    static InputEvent JoystickAxis(int joystick, int axis, float value);
    static InputEvent Accelerometer(Vec3 g);

    bool operator==(const InputEvent&) const = default;
};

// One line of text per event, e.g. "key_down left", "touch_down 0 640 360",
// "joystick_button_down 1 10", "accel 0.5 -0.8 0"; Parse reads what Format writes (numbers
// printed so they read back exactly) and explains a refusal in *error.
std::string FormatInputEvent(const InputEvent& e);
// A keyboard key's name as the input service knows it (any case): one printable character, or
// a named key ("left shift", "f11", "[0]", "page up" …). A recording or script naming another
// is refused, so a typo cannot make a scripted run quietly press nothing.
bool IsKeyName(std::string_view name);
bool ParseInputEvent(std::string_view line, InputEvent& out, std::string* error = nullptr);

class InputEvents {
public:
    // Queues an event for the next Input phase (tests, input scripts, replays).
    static void Push(const InputEvent& e);
    // Events from the real devices; dropped while devices are muted (a replay plays).
    static void PushDevice(const InputEvent& e);
    static void SetDevicesMuted(bool muted);
    static bool devicesMuted();
    // The events applied in this frame's Input phase, in order (a recorder reads them).
    static const std::vector<InputEvent>& applied();
    static size_t pending();  // queued for the next Input phase
};

// --- what the game reads ------------------------------------------------------------------------
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};       // pixels, bottom-left origin
    Vec2 deltaPosition{0};  // movement since the last frame
    float deltaTime = 0;    // unscaled seconds since the touch last changed (0 when it began)
    TouchPhase phase = TouchPhase::Began;
};

// Button numbers (A = 0, in this order) of "joystick N button B" for devices known to SDL's
// controller database; plain joysticks report their own button numbers.
enum class ControllerButton {
    A,
    B,
    X,
    Y,
    LeftShoulder,
    RightShoulder,
    Back,
    Start,
    LeftStick,
    RightStick,
    Guide,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight
};
// Axis numbers; sticks −1 … 1 with y positive downwards, triggers 0 … 1.
enum class ControllerAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };

class Input {
public:
    // Keys by name: letters and digits ("a", "7"), "space", "return", "escape", "backspace",
    // "tab", "left", "right", "up", "down", "left shift", "right ctrl", "f1" … "f12", "[", "]",
    // keypad "[0]" … "[9]", "enter"; mouse buttons "mouse 0" … "mouse 2"; controllers
    // "joystick 1 button 10" (joystick numbers from 1, buttons from 0) or "joystick button 10"
    // (any joystick). Names are case-insensitive.
    static bool GetKey(std::string_view name);      // held
    static bool GetKeyDown(std::string_view name);  // went down this frame
    static bool GetKeyUp(std::string_view name);    // went up this frame
    static bool anyKey();
    static bool anyKeyDown();
    // The game lost the focus or went to the background: a FocusLost event came in this frame.
    static bool focusLost();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    static Vec2 mouseScrollDelta();  // this frame
    static bool mousePresent();      // a mouse has reported a position and is in the window

    // Real touches; on a desktop without them, the left mouse button acts as touch 0.
    static int touchCount();
    static Touch GetTouch(int index);  // a default Touch when out of range
    static const std::vector<Touch>& touches();

    // Device acceleration in g (resting upright: (0, −1, 0); lying face up: (0, 0, −1)).
    // Without a sensor, holding "j" or "k" tilts an emulated device left or right (up to 60°,
    // springing back when let go), so tilt steering can be tried on a desktop.
    static Vec3 acceleration();

    // Axes "Horizontal" (a/d, left/right, left stick), "Vertical" (s/w, down/up, left stick up
    // positive) and "Jump" (space, controller A): −1 … 1. GetAxis smooths key input (3 units a
    // second towards the goal, snapping through zero); GetAxisRaw does not. Unknown names read 0
    // and log one error.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool HasAxis(std::string_view name);

    // Connected joysticks by number (index 0 is joystick 1); an empty name is a free number.
    static std::vector<std::string> GetJoystickNames();
    static float GetJoystickAxis(int joystick, int axis);  // joystick 0: the first connected
    static bool GetJoystickButton(int joystick, ControllerButton button);
    static float GetJoystickAxis(int joystick, ControllerAxis axis) {
        return GetJoystickAxis(joystick, static_cast<int>(axis));
    }
};

}  // namespace jl
