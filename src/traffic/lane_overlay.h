// The debug overlay of traffic lanes and waypoint paths. Roads and paths queue world-space lines
// here while the overlay is shown; the TrafficOverlay component draws them over the scene.
#pragma once

#include <vector>

#include "platform/math.h"

class LaneOverlay {
public:
    static constexpr jl::Color kForward{0, 1, 0, 1};   // lanes from the first point to the last
    static constexpr jl::Color kBackward{1, 0, 0, 1};  // lanes running the other way
    static constexpr jl::Color kPath{1, 1, 0, 1};      // waypoint paths

    struct WorldLine {
        jl::Vec3 a, b;
        jl::Color colour;
    };

    static bool Visible();
    static void SetVisible(bool visible);
    // Queues a line for this frame; ignored while the overlay is hidden.
    static void Line(jl::Vec3 a, jl::Vec3 b, jl::Color colour);
    // The lines queued in the current frame.
    static const std::vector<WorldLine>& Lines();
};
