// Mirrors its camera's picture left to right, as a rear-view mirror shows the road. The flip
// reverses every triangle's winding, so back-face culling is inverted while this camera draws.
#pragma once

#include "platform/render.h"

class CamInvert : public jl::Component {
    JL_COMPONENT(CamInvert, jl::Component)
    jl::Camera* cam = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
