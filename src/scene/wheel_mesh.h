// Puts a wheel's picture where its wheel collider says the wheel is (suspension travel,
// steering and spin), every frame after the physics steps.
#pragma once

#include "platform/physics.h"

class WheelMesh : public jl::Component {
    JL_COMPONENT(WheelMesh, jl::Component)
    jl::WheelCollider* wheel = nullptr;

protected:
    void LateUpdate() override;
};
