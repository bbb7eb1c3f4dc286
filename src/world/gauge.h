// The HUD's combined speedometer and rev counter: the speed in km/h, the gear as the driver reads
// it, engine speed as a needle that eases towards its reading.
#pragma once

#include <string>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

class Transmisi;

// "R" while reverse is selected or the gearbox is in reverse, else "D" with the forward gear's
// number once one is engaged ("D" alone at a standstill).
std::string GearLetter(int gear, bool reverseSelected);

class ComboGauge : public jl::Component {
    JL_COMPONENT(ComboGauge, jl::Component)
    jl::Text* Gear = nullptr;  // the gear letter
    jl::Text* Speed = nullptr;
    VehicleController* player = nullptr;
    VehicleAudio* vehicleAudio = nullptr;
    float maxValue = 0;      // engine speed at which the needle reaches endAngle
    float startAngle = 574;  // needle angle at zero engine speed, degrees about the view axis
    float endAngle = 325;
    jl::GameObject* needle = nullptr;
    float currentValue = 0;
    float angle = 0;
    float prevAngle = 0;
    float percent = 0;
    Transmisi* transmisi = nullptr;  // the HUD's forward/reverse selector, if the scene has one

protected:
    void Start() override;
    void Update() override;
};
