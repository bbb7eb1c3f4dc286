// The start lights on the gantry: one more lamp turns red with each count of the countdown, all
// turn green at "GO" and stay so while the race runs.
#pragma once

#include <vector>

#include "platform/render.h"

class RaceController;

class StartLights : public jl::Component {
    JL_COMPONENT(StartLights, jl::Component)
    RaceController* race = nullptr;
    std::vector<jl::Renderer*> lamps;  // in the order they light
    jl::Material* off = nullptr;
    jl::Material* red = nullptr;
    jl::Material* green = nullptr;

protected:
    void Update() override;
};
