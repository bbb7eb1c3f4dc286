// Particle systems: simulated on the CPU in Update (game time, so a paused game freezes them),
// drawn by the renderer as camera-facing quads.
#include "platform/particles.h"

#include <cmath>
#include <random>

#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/time.h"

namespace jl {
namespace {

// The list sits inside the function, so it is built on first use, whatever order static objects
// start in. OnEnable adds a system and OnDisable removes it; the pointers do not own anything.
std::vector<ParticleSystem*>& Systems() {
    static std::vector<ParticleSystem*> list;
    return list;
}

// Particles draw from their own numbers, so effects never shift the game's random sequence.
std::mt19937& Rng() {
    // The fixed seed gives the same run of numbers at each start of the program.
    static std::mt19937 rng(12345);
    return rng;
}

float Uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(Rng());
}

}  // namespace

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& b) {
    b.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("material", &ParticleSystem::material);
    b.Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::PlayAll))
        .Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::StopAll));
}
JL_REGISTER(ParticleSystem)

ParticleSystem::~ParticleSystem() {
    // Erasing a pointer that OnDisable already took out does nothing, so the destructor can repeat
    // it and no dangling pointer stays behind.
    std::erase(Systems(), this);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnEnable() {
    Systems().push_back(this);
}
void ParticleSystem::OnDisable() {
    std::erase(Systems(), this);
}
const std::vector<ParticleSystem*>& ParticleSystem::all() {
    return Systems();
}

template <class F>
void ParticleSystem::ForFamily(bool withChildren, F&& f) const {
    // The const_cast lets the const IsAlive share this walk with Play, Stop and Clear; IsAlive's
    // callback takes its system as const.
    ParticleSystem& self = const_cast<ParticleSystem&>(*this);
    if (!withChildren || destroyed()) f(self);  // a destroyed system is not in its object's list
    // Builds no list: a pooled puff plays and stops each time it is reused.
    if (withChildren) gameObject().ForEachComponentInChildren<ParticleSystem>(f, true);
}

void ParticleSystem::Play(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& p) {
        // A system already playing is left alone, so a second Play neither restarts the cycle nor
        // repeats the burst.
        if (p.m_playing) return;
        p.m_playing = true;
        p.m_cycleTime = 0;
        p.m_emitDebt = 0;
        p.Emit(p.burstCount);
    });
}

void ParticleSystem::Stop(bool withChildren) {
    // Only emission ends here. Living particles keep moving and ageing in Update, so IsAlive stays
    // true until the last has gone.
    ForFamily(withChildren, [](ParticleSystem& p) { p.m_playing = false; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& p) { p.m_particles.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    ForFamily(withChildren, [&alive](const ParticleSystem& p) {
        alive = alive || p.m_playing || !p.m_particles.empty();
    });
    return alive;
}

void ParticleSystem::Emit(int count) {
    const Vec3 origin = transform().position();
    const Quat rotation = transform().rotation();
    // shapeAngle is the full width of the cone around the local forward axis: 60 gives a half
    // angle of 30 degrees, about 0.52 radians.
    const float half = Clamp(shapeAngle, 0.0f, 180.0f) * 0.5f * kDeg2Rad;
    // Particles beyond maxParticles are dropped, not owed: Update has already taken them off
    // m_emitDebt.
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < maxParticles; ++i) {
        const float theta = Uniform(0, half), phi = Uniform(0, 2 * kPi);
        const Vec3 dir(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                       std::cos(theta));
        m_particles.push_back(
            {origin, Rotate(rotation, dir) * startSpeed, 0, startLifetime, startSize});
    }
}

void ParticleSystem::Update() {
    const float dt = Time::deltaTime();
    const Vec3 gravity(0, -9.81f * gravityModifier * dt, 0);
    for (Particle& p : m_particles) {
        // Ageing and moving come before emission, so a new particle shows at its origin with age 0
        // until the next Update.
        p.age += dt;
        p.velocity += gravity;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!m_playing) return;
    m_cycleTime += dt;
    m_emitDebt += std::max(emissionRate, 0.0f) * dt;
    // Whole particles are emitted and the fraction is kept. At 50 a second and steps of 0.016, the
    // debt of 0.8 emits none, then 1.6 emits one and keeps 0.6.
    const int n = static_cast<int>(m_emitDebt);
    m_emitDebt -= static_cast<float>(n);
    Emit(n);
    if (m_cycleTime < duration) return;
    // Keeping the remainder holds the rhythm: with duration 2, a time of 2.03 goes on from 0.03. A
    // duration of zero ends the system even when looping, since fmod by zero gives no number.
    if (looping && duration > 0) {
        m_cycleTime = std::fmod(m_cycleTime, duration);
        Emit(burstCount);
    } else {
        m_playing = false;
    }
}

}  // namespace jl
