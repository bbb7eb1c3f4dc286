// Desktop stand-in for a two-finger pinch: each notch of the mouse wheel plays a short pinch of
// two emulated touches, so the showroom camera's zoom can be tried without a touch screen.
// Scrolling away from the user spreads the fingers (zooms in), towards the user closes them.
#pragma once

#include "platform/input.h"
#include "platform/scene.h"

class WheelPinch : public jl::Component {
    JL_COMPONENT(WheelPinch, jl::Component)
    int framesPerNotch = 8;  // frames the fingers move for each notch
    float step = 2;          // pixels each finger moves a frame

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Touch(jl::InputEvent::Type type, float spread);
    void Lift();

    int m_framesLeft = 0;
    float m_direction = 0;  // +1 spreading, −1 closing
    float m_spread = 0;     // half the distance between the fingers
    bool m_down = false;
};
