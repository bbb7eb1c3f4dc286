// Input of a vehicle from the named axes "Horizontal", "Vertical" and "Jump" (keyboard,
// controller or virtual axes), with the automatic switch between braking and reversing.
#pragma once

#include <memory>

#include "platform/scene.h"
#include "platform/vehicle.h"
#include "platform/virtual_input.h"

class VehicleInput : public jl::Component {
    JL_COMPONENT(VehicleInput, jl::Component)
    bool BrakeCar = false;
    VehicleController* target = nullptr;  // its own vehicle's when left empty
    bool Tilt = false;
    float steerInput = 0;
    float handbrakeInput = 0;
    float forwardInput = 0;
    float reverseInput = 0;

    // Throttle and brake for the "Vertical" amounts at signed forward speed v: pulling back
    // brakes while rolling forwards and drives backwards from a standstill, and the mirror.
    static void ChooseDrive(float v, float forward, float reverse, float& throttle, float& brake);

protected:
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDisable() override;

private:
    std::unique_ptr<jl::VirtualAxis> m_SteerAxis;
};
