// Puffs of exhaust smoke: every `interval` seconds (game clock) an effect is taken from the
// scene's pool `poolLabel` at this object, facing its way. The pooled effect plays and gives
// itself back (ParticleSystemRecycler), so a drive creates no objects after start-up. Smoke is
// drawn unlit, so each puff is tinted by the light of the hour: grey by day, dim at night.
#pragma once

#include <string>

#include "platform/reflect.h"
#include "platform/scene.h"

class ExhaustPuffs : public jl::Component {
    JL_COMPONENT(ExhaustPuffs, jl::Component)
    std::string poolLabel = "Puff";
    float interval = 0.3f;  // seconds between puffs; 0 or less: none

protected:
    void Start() override;  // without the pool in the scene (a race, the showroom) it stays off
    void Update() override;

private:
    float m_wait = 0;
};
