// Makes a particle effect poolable: it plays when the pool hands it out, gives itself back after
// TimeOut seconds, and stops emitting when it goes back.
#pragma once

#include "platform/scene.h"
#include "pooling/object_pool.h"

namespace jl {
class ParticleSystem;
}

namespace KORA {

class ParticleSystemRecycler : public jl::Component, public IPooled {
    JL_COMPONENT(ParticleSystemRecycler, jl::Component)
    bool AutoPlay = true;
    float TimeOut = 0;  // seconds out of the pool; 0 or less: until something recycles it
    jl::ParticleSystem* particles = nullptr;

    void OnSpawn() override;
    void OnRecycle() override;
    jl::Routine KillParticles();

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace KORA
