/*
 * Turns the current touches into changes of the caller's spin and distance, written through the
 * references in TouchOrbit; the interface test is a separate call whose result comes in as
 * uiBlocking.
 */
#include "cameras/touch_orbit.h"

#include "platform/input.h"
#include "platform/math.h"

void ReadOrbitTouches(TouchOrbit orbit, const TouchOrbitFeel& feel, float dt, bool uiBlocking) {
    const int count = jl::Input::touchCount();
    if (count == 1 && !uiBlocking) {
        const jl::Touch t = jl::Input::GetTouch(0);
        // Rescales the drag from the touch's own report interval to this frame's; the 0.001 keeps
        // a zero interval from dividing by zero.
        const float k = dt / (t.deltaTime + 0.001f);
        orbit.velocityX += t.deltaPosition.x * k * feel.drag;
        orbit.velocityY += t.deltaPosition.y * k * feel.drag;
    } else if (count == 2) {
        const jl::Touch a = jl::Input::GetTouch(0);
        const jl::Touch b = jl::Input::GetTouch(1);
        const float g0 = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        const float g1 = glm::distance(a.position, b.position);
        if (!uiBlocking) {
            // Closing fingers make g0 larger than g1, which raises the distance. The goal is
            // clamped before the easing.
            const float goal = jl::Clamp(orbit.distance + (g0 - g1) * 100000 * feel.pinch,
                                         orbit.distanceMin, orbit.distanceMax);
            orbit.distance = jl::Lerp(orbit.distance, goal, feel.ease);
        }
    }
}

bool PointerOverInterface(const jl::EventSystem& events) {
    return events.IsPointerOverGameObject(-1) || events.IsPointerOverGameObject(0) ||
           events.IsPointerOverGameObject(1) || events.IsPointerOverGameObject(2);
}
