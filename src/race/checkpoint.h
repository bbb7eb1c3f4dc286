// Checkpoints: gates across the course that a racer must pass in order. The finish line is gate
// 0; the checkpoint markers follow in the order of the course.
#pragma once

#include <optional>
#include <vector>

#include "platform/scene.h"

// On a checkpoint marker (and on the finish line): the gate is the marker's vertical plane,
// crossed in the marker's forward direction, halfWidth either side of its position.
class Checkpoint : public jl::Component {
    JL_COMPONENT(Checkpoint, jl::Component)
    float halfWidth = 7;    // metres either side of the marker's position
    float halfHeight = 4;   // metres above and below: a road passing over or under misses it
};

struct Gate {
    jl::Vec3 position{0};
    jl::Vec3 forward{0, 0, 1};  // horizontal, unit
    float halfWidth = 7;
    float halfHeight = 4;

    static Gate From(const jl::Transform& marker);

    enum class Crossing { None, Forward, Backward };
    struct Pass {
        Crossing crossing = Crossing::None;
        float fraction = 0;  // where between the two positions the plane was met, 0 … 1
    };
    // Whether moving from a to b goes through the gate, and which way.
    Pass Cross(jl::Vec3 a, jl::Vec3 b) const;
};

// The gates of a course: the finish line, then every active child of the checkpoint container
// that carries a Checkpoint, in child order.
std::vector<Gate> CollectGates(const jl::Transform* finishLine, const jl::Transform* checkpoints);
