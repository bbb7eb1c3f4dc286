// Input routing of the player's vehicle: every physics step the HUD controls' requests (through
// GameInput), the tilt or the on-screen wheel become the vehicle's four drive inputs.
#pragma once

#include <memory>

#include "platform/scene.h"
#include "platform/vehicle.h"
#include "platform/virtual_input.h"

// The phone's tilt as a steering value -1…1: the roll angle -90°…+90° mapped linearly, beyond
// clamped; no sensor (a zero vector) reads straight ahead.
float TiltSteering(jl::Vec3 acceleration);

// An analogue steering value (tilt, the on-screen wheel, a controller's stick) as the player set
// it up: inside the dead zone straight ahead, beyond it rescaled to start at 0, times the
// sensitivity, within -1…1 ("SteerDeadZone", "SteerSensitivity").
float ShapeSteering(float raw);
// Tilt steering from the roll the player set as straight ahead ("TiltCentre"), shaped.
float CalibratedTiltSteering(jl::Vec3 acceleration);

// Steps current towards goal by at most maxDelta.
float MoveTowardsBy(float current, float goal, float maxDelta);

class CarInput : public jl::Component {
    JL_COMPONENT(CarInput, jl::Component)
    VehicleController* vehicleController = nullptr;
    float Steer = 0;
    float Accell = 0;
    float Brake = 0;
    float Handbrake = 0;
    bool BrakeCar = false;  // holds the brake fully while set
    bool Tilt = false;      // the scheme was "Tilt" at start

    virtual void GetInput();
    virtual void ApplyInput();

protected:
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDisable() override;

    std::unique_ptr<jl::VirtualAxis> m_SteerAxis;

private:
    void RegisterAxis();
    void UnregisterAxis();
    bool m_axisRegistered = false;
};
