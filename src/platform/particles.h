// Particle effects: a small CPU simulation per system, drawn as camera-facing quads with the
// system's material (texture and colour; transparent).
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace jl {

class Material;

class ParticleSystem : public Component {
    JL_COMPONENT(ParticleSystem, Component)
    float duration = 5;  // seconds of emission per cycle
    bool looping = true;
    bool playOnAwake = true;
    float emissionRate = 10;  // particles per second
    int burstCount = 0;       // particles emitted at once when a cycle begins
    int maxParticles = 1000;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor{1};
    Color endColor{1, 1, 1, 0};  // colour at the end of a particle's life (fades out)
    float gravityModifier = 0;   // times 9.81 m/s² downwards
    float shapeAngle = 25;       // cone around the object's forward axis, degrees
    Material* material = nullptr;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float lifetime;
        float size;
    };

    ~ParticleSystem() override;
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);  // stops emitting; live particles finish
    void PlayAll() { Play(true); }        // "Play" and "Stop" by name (scene bindings)
    void StopAll() { Stop(true); }
    void Clear(bool withChildren = true);  // removes live particles
    bool isPlaying() const { return m_playing; }
    // Playing or with live particles (children included when asked).
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }  // world space

    static const std::vector<ParticleSystem*>& all();  // enabled and active

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Emit(int count);
    template <class F>
    void ForFamily(bool withChildren, F&& f) const;

    std::vector<Particle> m_particles;
    bool m_playing = false;
    float m_cycleTime = 0;
    float m_emitDebt = 0;
    int m_index = -1;
};

}  // namespace jl
