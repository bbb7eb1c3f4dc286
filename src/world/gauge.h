// The HUD's combined speedometer and rev counter: speed and gear as numbers, engine speed as a
// needle that eases towards its reading.
#pragma once

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

class ComboGauge : public jl::Component {
    JL_COMPONENT(ComboGauge, jl::Component)
    jl::Text* Gear = nullptr;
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

protected:
    void Start() override;
    void Update() override;
};
