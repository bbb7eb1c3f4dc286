/*
 * Starts a pooled effect when it is handed out, stops it when it goes back, and limits its time
 * outside the pool with a coroutine begun in OnEnable. Awake looks up the particle system once;
 * the spawn and recycle callbacks do nothing when there is none.
 */
#include "pooling/particle_system_recycler.h"

#include "platform/particles.h"
#include "platform/reflect.h"

namespace KORA {

void ParticleSystemRecycler::Reflect(jl::TypeBuilder<ParticleSystemRecycler>& b) {
    b.Field("AutoPlay", &ParticleSystemRecycler::AutoPlay)
        .Field("TimeOut", &ParticleSystemRecycler::TimeOut)
        .Field("particles", &ParticleSystemRecycler::particles);
    b.Routine("KillParticles", &ParticleSystemRecycler::KillParticles);
}
JL_REGISTER(ParticleSystemRecycler)

void ParticleSystemRecycler::Awake() {
    particles = GetComponent<jl::ParticleSystem>();
}

// Deactivation ends this routine, so an effect already back in its pool never returns twice.
void ParticleSystemRecycler::OnEnable() {
    if (TimeOut > 0) StartCoroutine(KillParticles(), "KillParticles");
}

void ParticleSystemRecycler::OnSpawn() {
    if (AutoPlay && particles) particles->Play(true);
}

void ParticleSystemRecycler::OnRecycle() {
    if (particles) particles->Stop(true);
}

jl::Routine ParticleSystemRecycler::KillParticles() {
    // With TimeOut at 2.5 the object goes back 2.5 seconds after it was enabled.
    co_await jl::Seconds(TimeOut);
    ObjectPoolingExtentions::Recycle(&gameObject());
}

}  // namespace KORA
