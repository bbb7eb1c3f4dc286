// Wheel camber and air-suspension height of a vehicle, read from the settings store when the
// vehicle is created (showroom and driving scenes alike).
//
// A wheel holder sits between the body and a wheel collider; its local rotation is nothing but
// the camber, a turn about the car's lengthwise axis. The collider's pose follows the holder, so
// the wheel mesh (placed from the collider) shows the tilt while driving too. The air-suspension
// object carries the body above the wheels; its local position is (0, height, 0).
#pragma once

#include <string>

#include "platform/scene.h"

class VehicleView;

// Store keys: "CamberFL" + car index and so on, floats, 0 when absent.
struct CamberValues {
    float FL = 0, FR = 0, RL = 0, RR = 0, AirSus = 0;

    static CamberValues Load(int carID);
    void Save(int carID) const;
};

// Turns the four holders and raises the body (any of them may be null).
void ApplyCamber(jl::Transform* airSus, jl::Transform* fl, jl::Transform* fr, jl::Transform* rl,
                 jl::Transform* rr, const CamberValues& v);

class VehicleCamber : public jl::Component {
    JL_COMPONENT(VehicleCamber, jl::Component)
    VehicleView* vehicleView = nullptr;
    int carID = 0;
    jl::GameObject* AirSus = nullptr;
    jl::GameObject* WheelFL = nullptr;
    jl::GameObject* WheelFR = nullptr;
    jl::GameObject* WheelRL = nullptr;
    jl::GameObject* WheelRR = nullptr;
    float CamberFL = 0, CamberFR = 0, CamberRL = 0, CamberRR = 0, AirSusValue = 0;

    void Apply(const CamberValues& v) const;

protected:
    void Awake() override;
};
