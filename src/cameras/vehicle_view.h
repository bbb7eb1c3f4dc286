// What a vehicle tells the driving camera (driver's eye, chase distance and height) and the
// cab's steering-wheel model that turns with the steered wheels.
#pragma once

#include "platform/scene.h"

class VehicleController;

class VehicleView : public jl::Component {
    JL_COMPONENT(VehicleView, jl::Component)
    int carID = 0;
    jl::Transform* steeringWheel = nullptr;
    float degreesOfRotation = 420;  // lock to lock
    jl::Transform* driverView = nullptr;
    float viewDistance = 10;
    float viewHeight = 3.5f;
    VehicleController* m_vehicle = nullptr;

protected:
    void OnEnable() override;
    void Update() override;
};
