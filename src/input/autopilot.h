// Drives the player's vehicle round a route of the town for captures, demos and soak runs
// (jalan --autopilot): it writes the same GameInput amounts as the HUD's pedals and steering
// buttons, and like the traffic it waits behind a red light's stop marker or a car ahead.
#pragma once

#include <vector>

#include "platform/scene.h"

class Autopilot : public jl::Component {
    JL_COMPONENT(Autopilot, jl::Component)
    std::vector<jl::Vec3> route;  // corners driven in order, looping
    float lookAhead = 18;         // metres ahead on the route that the vehicle steers at
    float cruiseSpeed = 11;       // m/s
    float cornerSpeed = 6;        // m/s within cornerDistance of the next corner
    float cornerDistance = 30;
    float fullLockAngle = 35;  // degrees off the aim at which steering is full
    float stopDistance = 16;   // metres ahead within which a red marker or a car holds it back

    // The steering amount, -1…1, that turns a vehicle at position facing forward towards aim.
    static float SteerTowards(jl::Vec3 position, jl::Vec3 forward, jl::Vec3 aim, float fullLock);
    // True when a red light's stop marker or a traffic car lies within `distance` ahead.
    static bool HeldAhead(const jl::GameObject& vehicle, float distance);

protected:
    void Start() override;
    void Update() override;

private:
    jl::Vec3 Aim(jl::Vec3 position);
    int m_segment = 0;  // route[m_segment] → route[m_segment + 1]
};
