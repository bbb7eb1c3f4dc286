/*
 * Keeps the table of default controls, lays the player's stored choices over it and answers
 * whether an action's key or button is held, pressed or released. Queries go through one cached
 * snapshot, which is rebuilt when the store's generation number has moved on. Binding and
 * resetting write only to the store, so a change reaches the queries through that generation
 * check. The label functions at the end turn key names and button numbers into text for display.
 */
#include "input/bindings.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "platform/input.h"
#include "platform/prefs.h"
#include "settings/settings.h"

namespace bindings {
namespace {

using B = jl::ControllerButton;
constexpr int P(B b) { return static_cast<int>(b); }

// Rows must stand in the order of the Action enum, because Info and the cached arrays use the enum
// value as the index. A new action needs its row at the same position in both lists.
constexpr ActionInfo kActions[] = {
    {Action::Accelerate, "Accelerate", "Accelerate", "w", "up", P(B::A)},
    {Action::Brake, "Brake", "Brake / reverse", "s", "down", P(B::B)},
    {Action::SteerLeft, "SteerLeft", "Steer left", "a", "left", P(B::DPadLeft)},
    {Action::SteerRight, "SteerRight", "Steer right", "d", "right", P(B::DPadRight)},
    {Action::Handbrake, "Handbrake", "Handbrake", "space", "", P(B::X)},
    {Action::Gear, "Gear", "Drive / reverse gear", "g", "", P(B::Y)},
    {Action::ParkingBrake, "ParkingBrake", "Parking brake", "p", "", -1},
    {Action::Headlights, "Headlights", "Headlights", "l", "", P(B::DPadUp)},
    {Action::HighBeam, "HighBeam", "High beam (held)", "f", "", P(B::DPadDown)},
    {Action::IndicatorLeft, "IndicatorLeft", "Left indicator", "q", "", P(B::LeftShoulder)},
    {Action::IndicatorRight, "IndicatorRight", "Right indicator", "e", "", P(B::RightShoulder)},
    {Action::Hazard, "Hazard", "Hazard lights", "h", "", P(B::LeftStick)},
    {Action::Strobe, "Strobe", "Strobe lamp", "x", "", -1},
    {Action::Wipers, "Wipers", "Wipers", "v", "", P(B::RightStick)},
    {Action::DoorLeft, "DoorLeft", "Left doors", "1", "", -1},
    {Action::DoorRight, "DoorRight", "Right doors", "2", "", -1},
    {Action::DoorTop, "DoorTop", "Top door", "3", "", -1},
    {Action::DoorBottom, "DoorBottom", "Bottom door", "4", "", -1},
    {Action::Camera, "Camera", "Next camera", "c", "", P(B::Back)},
    {Action::HideControls, "HideControls", "Hide the controls", "tab", "", -1},
    {Action::Teleport, "Teleport", "Teleport (paid)", "t", "", -1},
    {Action::TeleportVideo, "TeleportVideo", "Teleport for a video", "y", "", -1},
    {Action::Pause, "Pause", "Pause", "escape", "", P(B::Start)},
};
constexpr size_t kCount = std::size(kActions);

// The bound keys and buttons, read again when the store changes.
struct Bound {
    // Starts at the largest value so that the first call to Current sees a mismatch and loads the
    // bindings.
    uint64_t generation = UINT64_MAX;
    std::array<std::string, kCount> keys;
    std::array<std::string, kCount> alternates;  // "" where another action has it
    std::array<int, kCount> pads{};
    std::array<std::string, kCount> padNames;  // as the input service names the buttons
};

size_t Index(Action a) { return static_cast<size_t>(a); }

// Returns a reference to the one static snapshot, whose strings are overwritten at the next
// reload. Copy whatever must outlive a write to the store, as Key does by returning a string.
const Bound& Current() {
    static Bound b;
    const uint64_t now = jl::Prefs::Generation();
    if (b.generation == now) return b;
    b.generation = now;
    for (const ActionInfo& info : kActions) {
        const size_t i = Index(info.action);
        const std::string keyKey = settings::KeyBindingKey(info.name);
        const std::string padKey = settings::PadBindingKey(info.name);
        // HasKey decides, not the value: a stored empty key means the player left the action
        // without one, and must not fall back to the default. The same goes for a stored -1 below.
        b.keys[i] = jl::Prefs::HasKey(keyKey) ? jl::Prefs::GetString(keyKey)
                                               : std::string(info.key);
        b.pads[i] = jl::Prefs::HasKey(padKey) ? jl::Prefs::GetInt(padKey) : info.pad;
        // Built here so that polling needs no string building. For -1 the name is meaningless, and
        // Any skips it by checking the number first.
        b.padNames[i] = "joystick 1 button " + std::to_string(b.pads[i]);
    }
    // Needs a second pass, since an alternate is compared with the bound keys of every action.
    // With Headlights bound to "up", Accelerate loses its arrow key; it returns once no action is
    // bound to "up".
    for (const ActionInfo& info : kActions) {
        std::string alt(info.alternate);
        for (const std::string& k : b.keys)
            if (k == alt) alt.clear();
        b.alternates[Index(info.action)] = alt;
    }
    return b;
}

// Asks the query about the key, then the alternate, then the button, stopping at the first yes.
// Unbound entries are skipped, so the query never receives an empty name.
template <class Query>
bool Any(Action a, Query query) {
    const Bound& b = Current();
    const size_t i = Index(a);
    return (!b.keys[i].empty() && query(b.keys[i])) ||
           (!b.alternates[i].empty() && query(b.alternates[i])) ||
           (b.pads[i] >= 0 && query(b.padNames[i]));
}

std::string Capitalised(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is required, as toupper is undefined for negative char values
    // other than EOF.
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

}  // namespace

std::span<const ActionInfo> Actions() { return kActions; }
const ActionInfo& Info(Action a) { return kActions[Index(a)]; }

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid and the caller must not free it.
const ActionInfo* Find(std::string_view name) {
    for (const ActionInfo& info : kActions)
        if (info.name == name) return &info;
    return nullptr;
}

std::string Key(Action a) { return Current().keys[Index(a)]; }
int Pad(Action a) { return Current().pads[Index(a)]; }

void SetKey(Action a, std::string_view key) {
    // Taken as a copy before any write, because the writes below make Current reload. Example:
    // with the defaults, binding Headlights to "g" first gives Gear the old "l", then stores "g"
    // for Headlights.
    const std::string old = Key(a);
    // Without this check, clearing a key would match the actions that have none and hand them the
    // old key.
    if (!key.empty())
        for (const ActionInfo& other : kActions)
            if (other.action != a && Key(other.action) == key)
                jl::Prefs::SetString(settings::KeyBindingKey(other.name), old);
    jl::Prefs::SetString(settings::KeyBindingKey(Info(a).name), std::string(key));
}

void SetPad(Action a, int button) {
    const int old = Pad(a);
    if (button >= 0)
        for (const ActionInfo& other : kActions)
            if (other.action != a && Pad(other.action) == button)
                jl::Prefs::SetInt(settings::PadBindingKey(other.name), old);
    // Any negative number is stored as -1, the single value for no button.
    jl::Prefs::SetInt(settings::PadBindingKey(Info(a).name), button < 0 ? -1 : button);
}

// Deleting rather than writing the defaults makes HasKey false, so Current falls back to the
// table.
void ResetAll() {
    for (const ActionInfo& info : kActions) {
        jl::Prefs::DeleteKey(settings::KeyBindingKey(info.name));
        jl::Prefs::DeleteKey(settings::PadBindingKey(info.name));
    }
}

bool Held(Action a) {
    return Any(a, [](const std::string& k) { return jl::Input::GetKey(k); });
}
bool Pressed(Action a) {
    return Any(a, [](const std::string& k) { return jl::Input::GetKeyDown(k); });
}
bool Released(Action a) {
    return Any(a, [](const std::string& k) { return jl::Input::GetKeyUp(k); });
}

std::string KeyLabel(std::string_view key) {
    if (key.empty()) return "\u2014";
    if (key == "up" || key == "down" || key == "left" || key == "right")
        return Capitalised(key) + " arrow";
    return Capitalised(key);
}

std::string PadLabel(int button) {
    constexpr std::string_view kNames[] = {"A",          "B",           "X",       "Y",
                                           "LB",         "RB",          "Back",    "Start",
                                           "Left stick", "Right stick", "Guide",   "D-pad up",
                                           "D-pad down", "D-pad left",  "D-pad right"};
    if (button < 0) return "\u2014";
    // The position in the list is the button number: 0 gives "A", 11 gives "D-pad up", and 15,
    // just past the end, gives "Button 15".
    if (button < static_cast<int>(std::size(kNames))) return std::string(kNames[button]);
    return "Button " + std::to_string(button);
}

}  // namespace bindings
