// Turns the driver's view 50° right or left while a look control is held, and back on release,
// 5° a frame.
#pragma once

#include "platform/scene.h"

class CameraRotate : public jl::Component {
    JL_COMPONENT(CameraRotate, jl::Component)
    bool isRotating = false;  // while one of the turning routines runs

    void KeKanan();
    void KeKiri();
    void NoKanan();
    void NoKiri();

private:
    jl::Routine Look(float step);
    jl::Routine Return(float step);
};
