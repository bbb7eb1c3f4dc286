// Makes something outside the player's vehicle follow one of the player's switches: whenever the
// switch goes on or off (by key, button or script, as the HUD shows it) the onChange operations
// run once. A parked bus's own wipers start and stop with the player's this way, without the HUD
// naming the bus, so the HUD stays the same in scenes that have no such bus.
#pragma once

#include "platform/reflect.h"
#include "platform/scene.h"
#include "scene/toggle_light.h"

class SwitchFollower : public jl::Component {
    JL_COMPONENT(SwitchFollower, jl::Component)
    ToggleState state = ToggleState::Wipers;
    jl::Event onChange;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    jl::Weak<GameManager> m_gm;
    bool m_on = false;  // every switch starts off with the scene
};
