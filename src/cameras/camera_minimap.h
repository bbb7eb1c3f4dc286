// The minimap's top-down camera: stays above the player's vehicle at its own height and turns
// with the vehicle, so the heading always points up on the map.
#pragma once

#include "platform/scene.h"

class CameraMinimap : public jl::Component {
    JL_COMPONENT(CameraMinimap, jl::Component)
    jl::GameObject* target = nullptr;

protected:
    void Start() override;
    void Update() override;

private:
    jl::Weak<jl::GameObject> m_target;  // the vehicle may go before the map does
};
