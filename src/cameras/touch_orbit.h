// Touch handling shared by the cameras that orbit a point (the showroom's and the driving
// camera's orbit mode): one finger drags the orbit round, two pinch it nearer or farther.
#pragma once

#include "platform/ui.h"

struct TouchOrbit {
    float& velocityX;  // degrees per frame the orbit turns by; a drag adds to them
    float& velocityY;
    float& distance;   // the pinch moves it towards its goal
    float distanceMin;
    float distanceMax;
};

struct TouchOrbitFeel {
    float drag;   // spin per pixel of drag (at one touch report per frame)
    float pinch;  // distance per unit of pinch, times 100000
    float ease;   // share of the way to the pinch goal the distance goes this frame
};

// A finger on an interface element is not a drag, and no pinch moves the camera while one is.
void ReadOrbitTouches(TouchOrbit orbit, const TouchOrbitFeel& feel, float dt, bool uiBlocking);

// Whether the mouse or either of the first two fingers is over an interface element.
bool PointerOverInterface(const jl::EventSystem& events);
