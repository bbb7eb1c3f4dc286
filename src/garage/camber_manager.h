// The camber tab: three sliders tilt the shown car's wheels (front and rear pairs, mirrored left
// to right) and raise its body, live; SaveCamber stores them for that car.
#pragma once

#include "platform/ui.h"

class MenuManager;
class VehicleCamber;

class CamberManager : public jl::Component {
    JL_COMPONENT(CamberManager, jl::Component)
    MenuManager* menuManager = nullptr;
    jl::GameObject* player = nullptr;
    int carID = 0;
    jl::Slider* airSusSlider = nullptr;
    jl::Slider* frontChamberSlider = nullptr;
    jl::Slider* rearChamberSlider = nullptr;
    jl::GameObject* AirSus = nullptr;
    jl::GameObject* WheelFL = nullptr;
    jl::GameObject* WheelFR = nullptr;
    jl::GameObject* WheelRL = nullptr;
    jl::GameObject* WheelRR = nullptr;
    VehicleCamber* vehicleCamber = nullptr;

    void SaveCamber();

protected:
    void OnEnable() override;  // the tab is shown: the store's values on the sliders and the car
    void Update() override;    // the sliders' values on the car

private:
    void Apply(float fl, float fr, float rl, float rr, float height) const;
    jl::Weak<jl::GameObject> m_player;  // the parts above belong to it
};
