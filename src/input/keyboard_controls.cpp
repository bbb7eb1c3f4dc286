#include "input/keyboard_controls.h"

#include <initializer_list>
#include <string_view>

#include "input/game_input.h"
#include "input/transmisi.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/vehicle.h"
#include "scene/game_manager.h"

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

}  // namespace

void KeyboardControls::Update() {
    Drive();
    if (!gameManager) return;
    Lamps();
    Buttons();
}

void KeyboardControls::Drive() {
    const bool reverseGear = transmisi && transmisi->ReverseGear;
    Follow({"w", "up"}, GameInput::accelAmount, reverseGear ? -1.0f : 1.0f);
    Follow({"space"}, GameInput::handbrakeAmount, 1);
    const bool left = Held({"a", "left"}), right = Held({"d", "right"});
    if (Pressed({"a", "left", "d", "right"}) || Released({"a", "left", "d", "right"}))
        GameInput::steerAmount = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);

    const bool back = Held({"s", "down"});
    const VehicleController* v = gameManager ? gameManager->m_vehicle : nullptr;
    const bool slow = !v || v->speed() < reverseBelowSpeed;
    const bool braking = back && !slow;
    const bool reversing = back && slow;
    if (braking != m_braking) {
        GameInput::brakeAmount = braking ? 1.0f : 0.0f;
        if (gameManager)
            braking ? gameManager->TombolLampuRem() : gameManager->TombolLampuRemMati();
    }
    if (reversing != m_reversing) {
        GameInput::accelAmount = reversing ? -1.0f : (Held({"w", "up"}) ? 1.0f : 0.0f);
        if (gameManager)
            reversing ? gameManager->TombolLampuMundur() : gameManager->TombolLampuMundurMati();
    }
    m_braking = braking;
    m_reversing = reversing;
}

void KeyboardControls::Lamps() {
    GameManager& gm = *gameManager;
    if (Pressed({"l"})) gm.TombolLampuUtama();
    if (Pressed({"f"})) gm.TombolLampuJauh();
    if (Released({"f"})) gm.TombolLampuJauhMati();
    if (Pressed({"q"})) gm.TombolLampuKiri();
    if (Pressed({"e"})) gm.TombolLampuKanan();
    if (Pressed({"h"})) gm.TombolLampuHazard();
    if (Pressed({"x"})) gm.TombolLampuStrobo();
    if (Pressed({"v"})) gm.TombolWiper();
}

void KeyboardControls::Buttons() {
    GameManager& gm = *gameManager;
    if (Pressed({"1"})) gm.BukaPintuKiri();
    if (Pressed({"2"})) gm.BukaPintuKanan();
    if (Pressed({"3"})) gm.BukaPintuAtas();
    if (Pressed({"4"})) gm.BukaPintuBawah();
    if (Pressed({"p"})) gm.ToggleParking();
    if (Pressed({"g"}) && transmisi) transmisi->ToggleReverse();
    if (Pressed({"tab"})) gm.SembunyiKontrol();
    if (Pressed({"t"})) gm.teleportPlayerPay();
    if (Pressed({"y"})) gm.teleportPlayer();
    if (Pressed({"escape"})) gm.KembaliKemenu();
}

void KeyboardControls::Reflect(jl::TypeBuilder<KeyboardControls>& b) {
    b.Field("gameManager", &KeyboardControls::gameManager)
        .Field("transmisi", &KeyboardControls::transmisi)
        .Field("reverseBelowSpeed", &KeyboardControls::reverseBelowSpeed);
}
JL_REGISTER(KeyboardControls)
