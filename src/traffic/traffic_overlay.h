// Debug overlay of the traffic lanes (green forward, red backward) and waypoint paths, shown and
// hidden with a key, or shown from the start with the command-line option "--lanes" (for
// captures). One per scene is enough; it draws every road of the scene.
#pragma once

#include <string>

#include "platform/scene.h"

class TrafficOverlay : public jl::Component {
    JL_COMPONENT(TrafficOverlay, jl::Component)
    std::string toggleKey = "f3";
    float lineWidth = 2;  // pixels

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
};
