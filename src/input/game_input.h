// The amounts the HUD's drive controls request; CarInput reads them every physics step.
// Class-level, so a control held when a scene ends keeps its amount into the next scene.
#pragma once

#include "platform/scene.h"

class GameInput : public jl::Component {
    JL_COMPONENT(GameInput, jl::Component)
    static float accelAmount;
    static float steerAmount;
    static float brakeAmount;
    static float handbrakeAmount;

    // Bound to the controls' press and release with the amount as the argument.
    void VehicleAccel(float amount) { accelAmount = amount; }
    void VehicleSteer(float amount) { steerAmount = amount; }
    void VehicleBrake(float amount) { brakeAmount = amount; }
    void VehicleHandbrake(float amount) { handbrakeAmount = amount; }
};
