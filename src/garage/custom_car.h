// The customisation panel's tabs: liveries, the four single-part kinds, rims and camber. A tab
// button shows its panel and hides the other six.
#pragma once

#include "platform/scene.h"

class CustomCar : public jl::Component {
    JL_COMPONENT(CustomCar, jl::Component)
    jl::GameObject* Livery = nullptr;
    jl::GameObject* FrontBumper = nullptr;
    jl::GameObject* RearBumper = nullptr;
    jl::GameObject* SideSkirt = nullptr;
    jl::GameObject* Spoiler = nullptr;
    jl::GameObject* Rims = nullptr;
    jl::GameObject* Camber = nullptr;

    void TombolLivery() { Show(Livery); }
    void TombolFrontBumper() { Show(FrontBumper); }
    void TombolRearBumper() { Show(RearBumper); }
    void TombolSideSkirt() { Show(SideSkirt); }
    void TombolSpoiler() { Show(Spoiler); }
    void TombolRims() { Show(Rims); }
    void TombolCamber() { Show(Camber); }

private:
    void Show(jl::GameObject* tab);
};
