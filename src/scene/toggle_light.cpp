/*
 * Start remembers the graphic's own colour and text, and LateUpdate swaps them with the "on" look
 * when the state changes. IsOn is static and takes the manager as an argument, so SwitchFollower
 * reads the same switches through it.
 */
#include "scene/toggle_light.h"

#include "input/game_input.h"
#include "scene/game_manager.h"

void ToggleLight::Reflect(jl::TypeBuilder<ToggleLight>& b) {
    b.Field("state", &ToggleLight::state)
        .Field("graphic", &ToggleLight::graphic)
        .Field("onColor", &ToggleLight::onColor)
        .Field("onText", &ToggleLight::onText);
}
JL_REGISTER(ToggleLight)

bool ToggleLight::IsOn(const GameManager& gm, ToggleState state) {
    switch (state) {
        case ToggleState::Hazard:
            return gm.isHazard;
        case ToggleState::Strobe:
            return gm.isStrobo;
        case ToggleState::Wipers:
            return gm.isWiper;
        case ToggleState::DoorLeft:
            return gm.rotateKiri;
        case ToggleState::DoorRight:
            return gm.rotateKanan;
        case ToggleState::DoorTop:
            return gm.rotateAtas;
        case ToggleState::DoorBottom:
            return gm.rotateBawah;
        case ToggleState::Handbrake:
            // The one state not read from the manager; any pull above 0 counts as on, even 0.1.
            return GameInput::handbrakeAmount > 0;
        case ToggleState::ControlsHidden:
            return gm.isKontrol;
    }
    return false;
}

void ToggleLight::Start() {
    if (!graphic) graphic = GetComponent<jl::Graphic>();
    if (jl::GameObject* o = jl::GameObject::FindWithTag("GameController"))
        m_gm = o->GetComponent<GameManager>();
    if (!graphic) return;
    // Must be taken before the first LateUpdate recolours the graphic, or there would be no own
    // look to return to.
    m_offColor = graphic->color;
    if (const auto* text = dynamic_cast<const jl::Text*>(graphic)) m_offText = text->text;
}

void ToggleLight::LateUpdate() {
    const GameManager* gm = m_gm.get();
    if (!graphic || !gm) return;
    const bool on = IsOn(*gm, state);
    // Writes to the graphic only on a change, so a colour set elsewhere stays until the next
    // switch.
    if (on == m_shown) return;
    m_shown = on;
    graphic->color = on ? onColor : m_offColor;
    if (auto* text = dynamic_cast<jl::Text*>(graphic); text && !onText.empty())
        text->text = on ? onText : m_offText;
}
