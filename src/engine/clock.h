// The engine's side of game time: the frame loop advances it, platform/time.h reads it.
#pragma once

namespace jl {

class Clock {
public:
    static void Reset();                 // a new engine starts at time 0, frame 0
    static void BeginFrame(float unscaledDt);
    static void BeginStep();             // inside a physics step
    static void EndSteps();
    static float frameDelta();           // game time of this frame (capped, scaled)
    static int stepCount();
    static double unscaledTimeAsDouble();
    static void SetFocused(bool focused);
    static void ResetQuit();
};

}  // namespace jl
