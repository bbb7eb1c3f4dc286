// Game time, random numbers and application settings of the running engine.
#pragma once

#include <cstdint>
#include <string>

namespace jl {

class Time {
public:
    static float time();               // game time since start, seconds (scaled)
    static double timeAsDouble();
    static float deltaTime();          // this frame's game time; the step inside physics steps
    static float fixedDeltaTime();     // physics step, 0.02 s by default
    static void SetFixedDeltaTime(float seconds);
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float timeScale();          // 0 pauses game time, not unscaled time
    static void SetTimeScale(float scale);
    static int frameCount();           // frames begun so far
    static bool inFixedTimeStep();     // true while physics-step callbacks run
    static float maximumDeltaTime();   // cap of game time per frame (physics steps per frame)
    static void SetMaximumDeltaTime(float seconds);
};

// One seedable source of uniform random numbers for the whole game.
class Random {
public:
    static void InitState(uint64_t seed);
    static uint64_t seed();
    static float value();                        // 0…1 inclusive
    static float Range(float minInclusive, float maxInclusive);
    static int Range(int minInclusive, int maxExclusive);  // returns min when max <= min
};

class Application {
public:
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static int qualityLevel();  // 0…3
    static void SetQualityLevel(int level);
    static bool isFocused();
    static void Quit();
    static bool quitRequested();
    static std::string identifier();   // package identifier
    static std::string productName();
    static std::string version();
    static std::string persistentDataPath();  // the user's data folder, with a trailing '/'
    static void OpenURL(const std::string& url);
    static const std::string& lastOpenedURL();  // what OpenURL was last asked (tests, headless)
};

}  // namespace jl
