#include "input/keyboard_controls.h"

#include <initializer_list>
#include <string_view>

#include "drive/drive_handle.h"
#include "input/game_input.h"
#include "input/transmisi.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace {

using jl::Input;

bool Held(std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys)
        if (Input::GetKey(k)) return true;
    return false;
}

bool Pressed(std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys)
        if (Input::GetKeyDown(k)) return true;
    return false;
}

bool Released(std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys)
        if (Input::GetKeyUp(k)) return true;
    return false;
}

// Writes an amount when its keys change, so a HUD control held meanwhile is not overridden.
void Follow(std::initializer_list<std::string_view> keys, float& amount, float heldValue) {
    if (Pressed(keys)) amount = heldValue;
    if (Released(keys) && !Held(keys)) amount = 0;
}

// Keys of the HUD's buttons: the operation bound to the button when the key goes down, and to
// its release (momentary controls) when it comes up.
struct ButtonKey {
    std::string_view key;
    std::string_view press;
    std::string_view release;
};
constexpr ButtonKey kButtonKeys[] = {
    {"l", "TombolLampuUtama", ""},     {"f", "TombolLampuJauh", "TombolLampuJauhMati"},
    {"q", "TombolLampuKiri", ""},      {"e", "TombolLampuKanan", ""},
    {"h", "TombolLampuHazard", ""},    {"x", "TombolLampuStrobo", ""},
    {"v", "TombolWiper", ""},          {"1", "BukaPintuKiri", ""},
    {"2", "BukaPintuKanan", ""},       {"3", "BukaPintuAtas", ""},
    {"4", "BukaPintuBawah", ""},       {"p", "ToggleParking", ""},
    {"tab", "SembunyiKontrol", ""},    {"t", "teleportPlayerPay", ""},
    {"y", "teleportPlayer", ""},       {"escape", "KembaliKemenu", ""},
};

}  // namespace

void KeyboardControls::Update() {
    if (jl::UI::KeyboardTaken()) {
        if (!m_keyboardTaken) LetGo();
        m_keyboardTaken = true;
        return;
    }
    m_keyboardTaken = false;
    Drive();
    if (!gameManager) return;
    Controls();
}

void KeyboardControls::Drive() {
    const bool reverseGear = transmisi && transmisi->ReverseGear;
    Follow({"w", "up"}, GameInput::accelAmount, reverseGear ? -1.0f : 1.0f);
    Follow({"space"}, GameInput::handbrakeAmount, 1);
    const bool left = Held({"a", "left"}), right = Held({"d", "right"});
    if (Pressed({"a", "left", "d", "right"}) || Released({"a", "left", "d", "right"}))
        GameInput::steerAmount = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);

    const bool back = Held({"s", "down"});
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
        GameInput::accelAmount = reversing ? -1.0f : (Held({"w", "up"}) ? 1.0f : 0.0f);
        if (gameManager)
            gameManager->Press(reversing ? "TombolLampuMundur" : "TombolLampuMundurMati");
    }
    m_braking = braking;
    m_reversing = reversing;
}

void KeyboardControls::LetGo() {
    if (Held({"w", "up"}) || m_reversing) GameInput::accelAmount = 0;
    if (Held({"space"})) GameInput::handbrakeAmount = 0;
    if (Held({"a", "left", "d", "right"})) GameInput::steerAmount = 0;
    if (m_braking) GameInput::brakeAmount = 0;
    if (gameManager && m_braking) gameManager->Press("TombolLampuRemMati");
    if (gameManager && m_reversing) gameManager->Press("TombolLampuMundurMati");
    m_braking = m_reversing = false;
    for (const ButtonKey& b : kButtonKeys)  // held controls (the high beam) let go too
        if (gameManager && !b.release.empty() && Input::GetKey(b.key)) gameManager->Press(b.release);
}

void KeyboardControls::Controls() {
    for (const ButtonKey& b : kButtonKeys) {
        if (Input::GetKeyDown(b.key)) gameManager->Press(b.press);
        if (!b.release.empty() && Input::GetKeyUp(b.key)) gameManager->Press(b.release);
    }
    if (Pressed({"g"}) && transmisi) transmisi->ToggleReverse();
}

void KeyboardControls::Reflect(jl::TypeBuilder<KeyboardControls>& b) {
    b.Field("gameManager", &KeyboardControls::gameManager)
        .Field("transmisi", &KeyboardControls::transmisi)
        .Field("reverseBelowSpeed", &KeyboardControls::reverseBelowSpeed);
}
JL_REGISTER(KeyboardControls)
