// SDL input devices: keyboard, mouse, touch fingers, game controllers (SDL_GameController with
// its mapping database; SDL reads extra mappings from SDL_GAMECONTROLLERCONFIG or
// SDL_GAMECONTROLLERCONFIG_FILE), plain joysticks and the accelerometer. Everything becomes an
// InputEvent; nothing here keeps game-visible state.
#include "sdl/input_sdl.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "engine/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "sdl/events.h"
#include "sdl/init.h"

namespace jl {
namespace {

// One open device. AddDevice stores an entry only after exactly one of the two handles has opened,
// and Find tells controllers from plain joysticks by which handle is set.
struct Device {
    int slot = 0;  // joystick number, from 1
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};

// Translation state: which SDL device and finger maps to which small number.
struct Translator {
    // Keyed by instance id, which stays the same while the device is connected and is what button,
    // axis and removal events carry.
    std::map<SDL_JoystickID, Device> devices;
    // The touch device is part of the key because finger ids need only be distinct within one
    // touch device.
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers;
    SDL_Sensor* accelerometer = nullptr;
    std::optional<Vec3> latestAcceleration;  // coalesced: one event per frame at most

    // The lowest number from 1 that no open device holds. With slots 1 and 3 taken the result is
    // 2, so a controller that is unplugged and plugged back in gets its old number if no lower one
    // is free. The map is finite, so the loop ends.
    int FreeSlot() const {
        for (int slot = 1;; ++slot)
            if (std::none_of(devices.begin(), devices.end(),
                             [slot](const auto& d) { return d.second.slot == slot; }))
                return slot;
    }
    // The same search as FreeSlot, but from 0: the first finger down is 0, and a lifted finger's
    // number goes to the next one that lands.
    int FreeFinger() const {
        for (int id = 0;; ++id)
            if (std::none_of(fingers.begin(), fingers.end(),
                             [id](const auto& f) { return f.second == id; }))
                return id;
    }
    // Closes the handles and forgets the fingers without queuing JoystickRemoved or TouchUp
    // events. It must run while SDL's subsystems are still open, since the handles belong to them.
    void CloseAll() {
        for (auto& [id, d] : devices) {
            if (d.controller) SDL_GameControllerClose(d.controller);
            if (d.joystick) SDL_JoystickClose(d.joystick);
        }
        devices.clear();
        fingers.clear();
        if (accelerometer) SDL_SensorClose(accelerometer);
        accelerometer = nullptr;
        latestAcceleration.reset();
    }
};

// One translator for the whole process, because HandleSdlEvent is a free function with no object
// to keep state in. It outlives any single engine, so SdlInputDevices clears it both when it
// starts and when it goes.
Translator& State() {
    static Translator t;
    return t;
}

// Pixel size of the window (drawable) and the factor from SDL's window units to pixels.
struct Surface {
    float width, height, scaleX = 1, scaleY = 1;
};
// Falls back to the engine's screen size with a scale of 1 when the event names no existing
// window, as an injected event may, or when a size is still zero, which also keeps the divisions
// from dividing by zero.
Surface SurfaceOf(Uint32 windowId) {
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0)
            return {float(dw), float(dh), float(dw) / ww, float(dh) / wh};
    }
    return {float(Screen::width()), float(Screen::height())};
}

// SDL counts rows from the top; the game counts pixels from the bottom-left corner.
Vec2 MousePixels(Uint32 windowId, int x, int y) {
    const Surface s = SurfaceOf(windowId);
    // The −1 makes the top row height − 1 and not height. In an 800×600 window with a 1600×1200
    // drawable, SDL's (10, 20) becomes (20, 1200 − 1 − 40) = (20, 1159).
    return {x * s.scaleX, s.height - 1 - y * s.scaleY};
}

// SDL numbers left, middle, right as 1, 2, 3, while the game uses 0 for left, 1 for right and 2
// for middle, so subtracting one would swap the last two.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return sdlButton - 1;  // X1, X2 → 3, 4
    }
}

// Spelled out name by name so that the game's numbering does not depend on the order of SDL's
// enum.
int ControllerButtonNumber(Uint8 b) {
    using C = ControllerButton;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return int(C::A);
        case SDL_CONTROLLER_BUTTON_B:
            return int(C::B);
        case SDL_CONTROLLER_BUTTON_X:
            return int(C::X);
        case SDL_CONTROLLER_BUTTON_Y:
            return int(C::Y);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return int(C::LeftShoulder);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return int(C::RightShoulder);
        case SDL_CONTROLLER_BUTTON_BACK:
            return int(C::Back);
        case SDL_CONTROLLER_BUTTON_START:
            return int(C::Start);
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return int(C::LeftStick);
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return int(C::RightStick);
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return int(C::Guide);
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return int(C::DPadUp);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return int(C::DPadDown);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return int(C::DPadLeft);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return int(C::DPadRight);
        default:
            // Buttons beyond the named ones follow on from DPadRight in SDL's order: MISC1 gets
            // DPadRight + 1, and the next SDL button, PADDLE1, gets DPadRight + 2.
            return int(C::DPadRight) + 1 + (b - SDL_CONTROLLER_BUTTON_MISC1);
    }
}

void AddDevice(int deviceIndex, bool asController) {
    // A device index means something only while the joystick subsystem is open, which an injected
    // event cannot guarantee.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
    Translator& t = State();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id means that the index is not valid. An id already in the map is a repeated
    // announcement; opening it again would overwrite the stored handle and use up a second slot.
    if (id < 0 || t.devices.count(id)) return;
    Device d;
    const char* name = nullptr;
    if (asController) {
        d.controller = SDL_GameControllerOpen(deviceIndex);
        name = d.controller ? SDL_GameControllerName(d.controller) : nullptr;
    } else {
        d.joystick = SDL_JoystickOpen(deviceIndex);
        name = d.joystick ? SDL_JoystickName(d.joystick) : nullptr;
    }
    if (!d.controller && !d.joystick) {
        LogWarning("Input: cannot open joystick {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    d.slot = t.FreeSlot();
    t.devices[id] = d;
    InputEvent e;
    e.type = InputEvent::Type::JoystickAdded;
    e.id = d.slot;
    // Either name call may return null, which a std::string cannot be assigned from.
    e.key = name ? name : "joystick";
    LogInfo("Input: joystick {} is {}", d.slot, e.key);
    InputEvents::PushDevice(e);
}

// Takes an instance id, unlike AddDevice. A controller's unplugging is reported both as a
// controller and as a joystick event; the first erases the entry and the second finds nothing, so
// the game hears of it once.
void RemoveDevice(SDL_JoystickID id) {
    Translator& t = State();
    auto it = t.devices.find(id);
    if (it == t.devices.end()) return;
    InputEvent e;
    e.type = InputEvent::Type::JoystickRemoved;
    // The slot is copied before the erase, which invalidates the iterator and frees the number for
    // the next device.
    e.id = it->second.slot;
    if (it->second.controller) SDL_GameControllerClose(it->second.controller);
    if (it->second.joystick) SDL_JoystickClose(it->second.joystick);
    t.devices.erase(it);
    InputEvents::PushDevice(e);
}

// Buttons and axes of a controller arrive twice (as controller and as raw joystick events):
// only the controller's are used for devices opened as controllers.
const Device* Find(SDL_JoystickID id, bool controllerEvent) {
    auto it = State().devices.find(id);
    if (it == State().devices.end()) return nullptr;
    // Compares the kind of device with the kind of event, so a raw joystick event for an open
    // controller is refused, as is a controller event for a plain joystick. The returned pointer
    // stays valid until the device is removed.
    if ((it->second.controller != nullptr) != controllerEvent) return nullptr;
    return &it->second;
}

// The device reports the reaction to gravity in m/s² (lying face up: +z); the game reads g with
// gravity's sign (lying face up: z = −1), along the screen's axes in its current orientation.
Vec3 AccelerationOf(const float* data) {
    // Dividing by standard gravity turns m/s² into g. Lying face up the sensor reads (0, 0,
    // 9.80665), which gives z = −1.
    Vec3 a = -Vec3(data[0], data[1], data[2]) / SDL_STANDARD_GRAVITY;
    switch (SDL_GetDisplayOrientation(0)) {
        case SDL_ORIENTATION_LANDSCAPE:
            // Turns the device's x and y into the screen's. Held upright in landscape the sensor
            // reads about (9.8, 0, 0), so a is (−1, 0, 0) and the result has y = −1, down the
            // screen. The flipped case starts from a.x = 1 and also ends at y = −1.
            return {-a.y, a.x, a.z};
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return {a.y, -a.x, a.z};
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return {-a.x, -a.y, a.z};
        default:
            return a;
    }
}

// Gives each finger a small number when it lands, keeps it through every move, and releases it on
// lifting. A second down for a finger already known keeps its number.
void FingerEvent(const SDL_TouchFingerEvent& f, InputEvent::Type type) {
    Translator& t = State();
    const auto key = std::make_pair(f.touchId, f.fingerId);
    auto it = t.fingers.find(key);
    if (type == InputEvent::Type::TouchDown) {
        if (it == t.fingers.end()) it = t.fingers.emplace(key, t.FreeFinger()).first;
    } else if (it == t.fingers.end()) {
        return;  // a finger that went down before we listened
    }
    const Surface s = SurfaceOf(f.windowID);
    // SDL gives finger positions as fractions of the window, counted from the top. At f.y = 0.25
    // in a surface 1000 pixels high, y is 0.75 × 1000 = 750.
    const Vec2 pos(f.x * s.width, (1 - f.y) * s.height);
    InputEvents::PushDevice(InputEvent::Touch(type, it->second, pos));
    // Erased only after the event is queued, because the event reads the finger's number through
    // this iterator.
    if (type == InputEvent::Type::TouchUp) t.fingers.erase(it);
}

// Opens the subsystems and the accelerometer, registers the translator, and hands over the
// coalesced accelerometer reading before the input service applies the frame's events.
class SdlInputDevices : public EngineSystem {
public:
    explicit SdlInputDevices(const EngineOptions& options) {
        // The translator may still hold fingers or devices from events handled before this engine
        // began.
        State().CloseAll();
        // A phone's accelerometer is read as a sensor (tilt steering), not as a joystick that
        // would take the first controller's number; the game is played in landscape.
        SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
        SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
        if (options.window) {
            // Opening the game controller subsystem opens the joystick one too, which AddDevice
            // checks for.
            if (InitSdlSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) == 0)
                m_initialised = true;
            else
                LogWarning("Input: no controllers or sensors: {}", SDL_GetError());
        }
        if (SDL_WasInit(SDL_INIT_SENSOR)) OpenAccelerometer();
        // Registered even without a window or controllers, so that events injected through
        // DispatchSdlEvent are still translated.
        m_listener = AddSdlEventListener(HandleSdlEvent);
    }
    ~SdlInputDevices() override {
        // Removed before CloseAll, so that no event can put devices or fingers back into the
        // cleared state.
        RemoveSdlEventListener(m_listener);
        State().CloseAll();
        if (m_initialised) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    }
    void Run(Phase phase) override {
        if (phase != Phase::Input) return;
        Translator& t = State();
        if (t.latestAcceleration)
            InputEvents::PushDevice(InputEvent::Accelerometer(*t.latestAcceleration));
        // Cleared each time, so a frame without a new sensor reading queues no accelerometer
        // event.
        t.latestAcceleration.reset();
    }

private:
    // Tries only the first accelerometer listed. If it does not open, the pointer stays null and
    // HandleSdlEvent ignores sensor updates.
    static void OpenAccelerometer() {
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                State().accelerometer = SDL_SensorOpen(i);
                if (State().accelerometer)
                    LogInfo("Input: accelerometer {}", SDL_SensorGetDeviceName(i));
                return;
            }
    }

    int m_listener = 0;
    bool m_initialised = false;
};

const SystemRegistration kRegistration(SystemSlot::DeviceInput, [](const EngineOptions& o) {
    return std::make_unique<SdlInputDevices>(o);
});

}  // namespace

std::string SdlKeyName(SDL_Keycode key) {
    // SDL's keypad codes run from 1 to 9 without a gap, so SDLK_KP_5 gives "[5]". Zero comes after
    // 9 there and has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return fmt::format("[{}]", key - SDLK_KP_1 + 1);
    switch (key) {
        case SDLK_KP_0:
            return "[0]";
        case SDLK_KP_PERIOD:
            return "[.]";
        case SDLK_KP_DIVIDE:
            return "[/]";
        case SDLK_KP_MULTIPLY:
            return "[*]";
        case SDLK_KP_MINUS:
            return "[-]";
        case SDLK_KP_PLUS:
            return "[+]";
        case SDLK_KP_ENTER:
            return "enter";
        case SDLK_KP_EQUALS:
            return "equals";
        case SDLK_AC_BACK:
            return "escape";  // the phone's back button
        case SDLK_PAGEUP:
            return "page up";
        case SDLK_PAGEDOWN:
            return "page down";
        case SDLK_CAPSLOCK:
            return "caps lock";
        case SDLK_LGUI:
            return "left cmd";
        case SDLK_RGUI:
            return "right cmd";
        default:
            break;
    }
    std::string name = SDL_GetKeyName(key);
    // SDL's "Left Shift" becomes "left shift". The cast to unsigned char matters because SDL's
    // names are UTF-8, and std::tolower is undefined for negative values other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void HandleSdlEvent(const SDL_Event& ev) {
    using T = InputEvent::Type;
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key makes the system send further key-downs; dropping them leaves one down
            // event per press.
            if (ev.key.repeat) return;
            const std::string name = SdlKeyName(ev.key.keysym.sym);
            if (IsKeyName(name))  // keys the game has no name for (media keys …) are let be
                InputEvents::PushDevice(InputEvent::Key(name, ev.type == SDL_KEYDOWN));
            return;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;  // fingers arrive as fingers
            InputEvents::PushDevice(InputEvent::Mouse(
                T::MouseMove, MousePixels(ev.motion.windowID, ev.motion.x, ev.motion.y)));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also makes mouse clicks out of touches; without this test a tap would arrive
            // both as a finger and as a button.
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;
            InputEvents::PushDevice(
                InputEvent::Mouse(ev.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp,
                                  MousePixels(ev.button.windowID, ev.button.x, ev.button.y),
                                  MouseButton(ev.button.button)));
            return;
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
            // With a flipped ("natural") direction SDL reports the wheel with opposite signs;
            // multiplying by −1 restores the usual ones.
            const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            InputEvents::PushDevice(InputEvent::Mouse(
                T::MouseWheel, Vec2(ev.wheel.preciseX, ev.wheel.preciseY) * flip));
            return;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE) {
                InputEvent e;
                e.type = T::MouseLeave;
                InputEvents::PushDevice(e);
            } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                InputEvent e;
                e.type = T::FocusLost;
                InputEvents::PushDevice(e);
            }
            return;
        case SDL_FINGERDOWN:
            FingerEvent(ev.tfinger, T::TouchDown);
            return;
        case SDL_FINGERMOTION:
            FingerEvent(ev.tfinger, T::TouchMove);
            return;
        case SDL_FINGERUP:
            FingerEvent(ev.tfinger, T::TouchUp);
            return;
        case SDL_CONTROLLERDEVICEADDED:
            // In the two "added" events which is a device index, while in the "removed" events it
            // is an instance id.
            AddDevice(ev.cdevice.which, true);
            return;
        case SDL_JOYDEVICEADDED:
            // A controller is announced by both kinds of event. Skipping it here leaves it to the
            // controller event, which opens it with its button mapping.
            if (!SDL_IsGameController(ev.jdevice.which)) AddDevice(ev.jdevice.which, false);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            RemoveDevice(ev.cdevice.which);
            return;
        case SDL_JOYDEVICEREMOVED:
            RemoveDevice(ev.jdevice.which);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const Device* d = Find(ev.cbutton.which, true))
                InputEvents::PushDevice(
                    InputEvent::JoystickButton(d->slot, ControllerButtonNumber(ev.cbutton.button),
                                               ev.type == SDL_CONTROLLERBUTTONDOWN));
            return;
        case SDL_CONTROLLERAXISMOTION:
            if (const Device* d = Find(ev.caxis.which, true))
                InputEvents::PushDevice(InputEvent::JoystickAxis(
                    d->slot, ev.caxis.axis, Clamp(ev.caxis.value / 32767.0f, -1.0f, 1.0f)));
            return;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            // Plain joysticks have no mapping, so their own button and axis numbers are passed on
            // unchanged.
            if (const Device* d = Find(ev.jbutton.which, false))
                InputEvents::PushDevice(InputEvent::JoystickButton(d->slot, ev.jbutton.button,
                                                                   ev.type == SDL_JOYBUTTONDOWN));
            return;
        case SDL_JOYAXISMOTION:
            if (const Device* d = Find(ev.jaxis.which, false))
                InputEvents::PushDevice(InputEvent::JoystickAxis(
                    d->slot, ev.jaxis.axis, Clamp(ev.jaxis.value / 32767.0f, -1.0f, 1.0f)));
            return;
        case SDL_SENSORUPDATE: {
            Translator& t = State();
            // Other sensors may report too, so the reading is matched to the one opened. A later
            // reading in the same frame replaces the earlier one.
            if (t.accelerometer && ev.sensor.which == SDL_SensorGetInstanceID(t.accelerometer))
                t.latestAcceleration = AccelerationOf(ev.sensor.data);
            return;
        }
        default:
            return;
    }
}

}  // namespace jl
