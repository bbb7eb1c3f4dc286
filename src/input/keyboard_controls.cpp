#include "input/keyboard_controls.h"

#include <cmath>
#include <string_view>

#include "drive/drive_handle.h"
#include "input/bindings.h"
#include "input/car_input.h"
#include "input/game_input.h"
#include "input/transmisi.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace {

using jl::Input;

// Writes an amount when its action's keys change, so a HUD control held meanwhile is not
// overridden.
void Follow(Action action, float& amount, float heldValue) {
    if (bindings::Pressed(action)) amount = heldValue;
    if (bindings::Released(action) && !bindings::Held(action)) amount = 0;
}

// The HUD's buttons by action: the operation bound to the button when its key goes down, and
// to its release (momentary controls) when it comes up.
struct ButtonAction {
    Action action;
    std::string_view press;
    std::string_view release;
};
constexpr ButtonAction kButtonActions[] = {
    {Action::Headlights, "TombolLampuUtama", ""},
    {Action::HighBeam, "TombolLampuJauh", "TombolLampuJauhMati"},
    {Action::IndicatorLeft, "TombolLampuKiri", ""},
    {Action::IndicatorRight, "TombolLampuKanan", ""},
    {Action::Hazard, "TombolLampuHazard", ""},
    {Action::Strobe, "TombolLampuStrobo", ""},
    {Action::Wipers, "TombolWiper", ""},
    {Action::DoorLeft, "BukaPintuKiri", ""},
    {Action::DoorRight, "BukaPintuKanan", ""},
    {Action::DoorTop, "BukaPintuAtas", ""},
    {Action::DoorBottom, "BukaPintuBawah", ""},
    {Action::ParkingBrake, "ToggleParking", ""},
    {Action::HideControls, "SembunyiKontrol", ""},
    {Action::Teleport, "teleportPlayerPay", ""},
    {Action::TeleportVideo, "teleportPlayer", ""},
};

// The first controller's stick and triggers, shaped like the other analogue steering.
// A resting stick is never quite at 0: below a tenth of its travel it is.
float Stick() {
    const float x = Input::GetJoystickAxis(0, jl::ControllerAxis::LeftX);
    return std::fabs(x) < 0.1f ? 0.0f : ShapeSteering(x);
}
float Trigger(jl::ControllerAxis axis) {
    const float t = Input::GetJoystickAxis(0, axis);
    return t > 0.1f ? t : 0.0f;
}

}  // namespace

void KeyboardControls::Update() {
    if (jl::UI::KeyboardTaken()) {
        if (!m_keyboardTaken) LetGo();
        m_keyboardTaken = true;
        return;
    }
    m_keyboardTaken = false;
    Drive();
    Analogue();
    if (!gameManager) return;
    Controls();
}

void KeyboardControls::Drive() {
    const bool reverseGear = transmisi && transmisi->ReverseGear && !m_selectedReverse;
    Follow(Action::Accelerate, GameInput::accelAmount, reverseGear ? -1.0f : 1.0f);
    Follow(Action::Handbrake, GameInput::handbrakeAmount, 1);
    const bool left = bindings::Held(Action::SteerLeft), right = bindings::Held(Action::SteerRight);
    if (bindings::Pressed(Action::SteerLeft) || bindings::Pressed(Action::SteerRight) ||
        bindings::Released(Action::SteerLeft) || bindings::Released(Action::SteerRight))
        GameInput::steerAmount = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);

    const bool back = bindings::Held(Action::Brake);
    const VehicleController* v = gameManager ? gameManager->playerVehicle() : nullptr;
    const bool slow = !v || v->speed() < reverseBelowSpeed;
    const bool braking = back && !slow;
    const bool reversing = back && slow;
    if (braking != m_braking) {
        GameInput::brakeAmount = braking ? 1.0f : 0.0f;
        if (gameManager)
            gameManager->Press(braking ? "TombolLampuRem" : "TombolLampuRemMati");
    }
    if (reversing != m_reversing) {
        GameInput::accelAmount =
            reversing ? -1.0f : (bindings::Held(Action::Accelerate) ? 1.0f : 0.0f);
        SelectReverse(reversing);
        if (gameManager)
            gameManager->Press(reversing ? "TombolLampuMundur" : "TombolLampuMundurMati");
    }
    m_braking = braking;
    m_reversing = reversing;
}

// The controller's stick steers and its triggers drive, written only as they move, so the
// buttons and keys keep working beside them.
void KeyboardControls::Analogue() {
    const float stick = Stick();
    if (stick != m_stick) GameInput::steerAmount = stick;
    m_stick = stick;
    const bool reverseGear = transmisi && transmisi->ReverseGear;
    const float gas = Trigger(jl::ControllerAxis::TriggerRight);
    if (gas != m_gas) GameInput::accelAmount = reverseGear ? -gas : gas;
    m_gas = gas;
    const float brake = Trigger(jl::ControllerAxis::TriggerLeft);
    if (brake != m_brake) GameInput::brakeAmount = brake;
    m_brake = brake;
}

void KeyboardControls::LetGo() {
    if (bindings::Held(Action::Accelerate) || m_reversing || m_gas != 0) GameInput::accelAmount = 0;
    if (bindings::Held(Action::Handbrake)) GameInput::handbrakeAmount = 0;
    if (bindings::Held(Action::SteerLeft) || bindings::Held(Action::SteerRight) || m_stick != 0)
        GameInput::steerAmount = 0;
    if (m_braking || m_brake != 0) GameInput::brakeAmount = 0;
    if (gameManager && m_braking) gameManager->Press("TombolLampuRemMati");
    if (gameManager && m_reversing) gameManager->Press("TombolLampuMundurMati");
    SelectReverse(false);
    m_braking = m_reversing = false;
    m_stick = m_gas = m_brake = 0;
    for (const ButtonAction& b : kButtonActions)  // held controls (the high beam) let go too
        if (gameManager && !b.release.empty() && bindings::Held(b.action))
            gameManager->Press(b.release);
}

// Driving backwards with S shows on the gear button (R) as long as it lasts; a reverse the
// player chose on the button stays as it is.
void KeyboardControls::SelectReverse(bool reverse) {
    if (!transmisi) return;
    if (reverse && !transmisi->ReverseGear) {
        transmisi->ToggleReverse();
        m_selectedReverse = true;
    } else if (!reverse && m_selectedReverse) {
        if (transmisi->ReverseGear) transmisi->ToggleReverse();
        m_selectedReverse = false;
    }
}

void KeyboardControls::Controls() {
    for (const ButtonAction& b : kButtonActions) {
        if (bindings::Pressed(b.action)) gameManager->Press(b.press);
        if (!b.release.empty() && bindings::Released(b.action)) gameManager->Press(b.release);
    }
    if (bindings::Pressed(Action::Gear) && transmisi) {
        transmisi->ToggleReverse();
        m_selectedReverse = false;  // the player's own choice now
    }
}

void KeyboardControls::Reflect(jl::TypeBuilder<KeyboardControls>& b) {
    b.Field("gameManager", &KeyboardControls::gameManager)
        .Field("transmisi", &KeyboardControls::transmisi)
        .Field("reverseBelowSpeed", &KeyboardControls::reverseBelowSpeed);
}
JL_REGISTER(KeyboardControls)
