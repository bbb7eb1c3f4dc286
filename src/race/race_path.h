// The race path: the closed loop of nodes under GameManager.pathContainer, in child order. The
// opponent's driver steers along it and plans its speed from its bends; progress tracking
// measures how far a racer is from the next checkpoint along it.
#pragma once

#include <vector>

#include "platform/math.h"

namespace jl {
class Transform;
}

class RacePath {
public:
    // Where a point lies relative to the loop.
    struct Projection {
        int segment = 0;  // nodes segment → segment + 1
        float along = 0;  // distance along the loop from node 0, 0 … length
        jl::Vec3 point{0};
        jl::Vec3 tangent{0, 0, 1};  // horizontal, unit
        float lateral = 0;          // signed offset, positive to the right of the direction
    };

    RacePath() = default;
    explicit RacePath(std::vector<jl::Vec3> nodes);
    // The active children of container, in order.
    static RacePath FromChildren(const jl::Transform& container);

    bool valid() const { return m_nodes.size() >= 3 && m_length > 0; }
    int size() const { return static_cast<int>(m_nodes.size()); }
    float length() const { return m_length; }
    jl::Vec3 node(int i) const { return m_nodes[Wrap(i)]; }
    float nodeAlong(int i) const { return m_along[Wrap(i)]; }
    // Curvature (1/m) of the loop at node i, from the turn over the neighbouring segments.
    float curvature(int i) const { return m_curvature[Wrap(i)]; }

    // The nearest point of the loop. With a hint (the segment found last) only the segments
    // near it are searched, so a loop that passes over itself keeps the racer on its own level.
    Projection Project(jl::Vec3 p, int hint = -1) const;
    jl::Vec3 PointAt(float along) const;
    jl::Vec3 TangentAt(float along) const;
    // Forward distance from a to b along the loop, 0 … length.
    float Ahead(float fromAlong, float toAlong) const;
    int SegmentAt(float along) const;

private:
    int Wrap(int i) const;
    void ProjectOnSegment(int s, jl::Vec3 p, Projection& out, float& bestSqr) const;

    std::vector<jl::Vec3> m_nodes;
    std::vector<float> m_along;  // distance of each node from node 0
    std::vector<float> m_curvature;
    float m_length = 0;
};
