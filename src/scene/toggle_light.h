// A HUD control that switches something on and off shows which: its graphic (the icon, or the
// label of a text button) takes onColor, and a label its onText, while the thing is on, and goes
// back to its own look when it is off. The state is read from the driving scene's GameManager
// every frame, so keys, buttons and scripts all show the same.
#pragma once

#include <string>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui.h"

class GameManager;

enum class ToggleState {
    Hazard,
    Strobe,
    Wipers,
    DoorLeft,
    DoorRight,
    DoorTop,
    DoorBottom,
    Handbrake,
    ControlsHidden
};
JL_ENUM_NAMES(ToggleState, "Hazard", "Strobe", "Wipers", "DoorLeft", "DoorRight", "DoorTop",
              "DoorBottom", "Handbrake", "ControlsHidden")

class ToggleLight : public jl::Component {
    JL_COMPONENT(ToggleLight, jl::Component)
    ToggleState state = ToggleState::Hazard;
    jl::Graphic* graphic = nullptr;  // null: the object's own
    jl::Color onColor{1, 0.76f, 0.18f, 1};
    std::string onText;  // a Text graphic's words while on (empty: unchanged)

    static bool IsOn(const GameManager& gm, ToggleState state);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    jl::Weak<GameManager> m_gm;
    jl::Color m_offColor{1};
    std::string m_offText;
    bool m_shown = false;
};
