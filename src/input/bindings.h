// The player's controls of a drive, remappable: each action has a keyboard key and a button of
// the first game controller. The four driving actions keep a second key (the arrow keys) while no
// other action is bound to it. The player's choices live in the store as "BindKey<action>" (a key
// name as platform/input.h names keys) and "BindPad<action>" (a button number, -1 for none);
// without them the defaults below hold, and resetting deletes them.
//
//   if (bindings::Pressed(Action::Headlights)) ...      // its key or its button went down
//   bindings::SetKey(Action::Headlights, "k");          // K now, and L goes to the action K had
#pragma once

#include <span>
#include <string>
#include <string_view>

enum class Action {
    Accelerate,
    Brake,
    SteerLeft,
    SteerRight,
    Handbrake,
    Gear,
    ParkingBrake,
    Headlights,
    HighBeam,
    IndicatorLeft,
    IndicatorRight,
    Hazard,
    Strobe,
    Wipers,
    DoorLeft,
    DoorRight,
    DoorTop,
    DoorBottom,
    Camera,
    HideControls,
    Teleport,
    TeleportVideo,
    Pause,
};

struct ActionInfo {
    Action action;
    std::string_view name;       // in the store keys: "BindKey" + name
    std::string_view label;      // as the settings screen shows it
    std::string_view key;        // default key
    std::string_view alternate;  // second key that is not remapped ("" for none)
    int pad;                     // default controller button (ControllerButton order), -1: none
};

namespace bindings {

std::span<const ActionInfo> Actions();
const ActionInfo& Info(Action a);
const ActionInfo* Find(std::string_view name);  // by name, or null

std::string Key(Action a);  // the bound key, "" for none
int Pad(Action a);          // the bound controller button, -1 for none
// Binds a key (or a button). The action that had it takes this action's old one, so no key
// does two things; an empty key (or -1) leaves the action without one.
void SetKey(Action a, std::string_view key);
void SetPad(Action a, int button);
void ResetAll();  // the defaults again: every "BindKey…" and "BindPad…" key is deleted

// Its key, its second key or its controller button: held, went down, came up this frame.
bool Held(Action a);
bool Pressed(Action a);
bool Released(Action a);

std::string KeyLabel(std::string_view key);  // "W", "Space", "Left shift", "—" for none
std::string PadLabel(int button);            // "A", "Start", "D-pad up", "—" for none

}  // namespace bindings
