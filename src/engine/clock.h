// The engine's services that game code reaches through static front ends (platform/time.h,
// platform/render.h's Screen): the game clock and the random numbers. Each engine owns one of
// each, so an engine run inside another keeps its own time; Current() is the running engine's,
// and with no engine running it is a null one (time stands at 0, a fixed seed).
#pragma once

#include <cstdint>
#include <random>

namespace jl {

class Clock {
public:
    static Clock& Current();

    void BeginFrame(float unscaledDt);
    void BeginStep();  // inside a physics step
    void EndSteps();
    float frameDelta() const { return m_delta; }  // game time of this frame (capped, scaled)
    int stepCount() const { return m_steps; }
    double unscaledTimeAsDouble() const { return m_unscaledTime; }

    // Process-wide, not the clock's: the window's focus and a pending quit.
    static void SetFocused(bool focused);
    static void ResetQuit();

private:
    friend class Time;
    double m_time = 0;
    double m_unscaledTime = 0;
    float m_delta = 0;
    float m_unscaledDelta = 0;
    float m_fixedDelta = 0.02f;
    float m_maxDelta = 1.0f / 3.0f;
    float m_timeScale = 1;
    int m_frame = 0;
    int m_steps = 0;
    bool m_inStep = false;
    double m_stepTime = 0;  // game time of the physics steps
};

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) { Seed(seed); }
    static RandomSource& Current();

    void Seed(uint64_t seed) {
        m_seed = seed;
        m_rng.seed(seed);
    }
    uint64_t seed() const { return m_seed; }
    uint64_t Next() { return m_rng(); }

private:
    std::mt19937_64 m_rng;
    uint64_t m_seed = 1;
};

}  // namespace jl
