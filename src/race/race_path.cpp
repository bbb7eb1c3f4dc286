/*
 * Turns a closed loop of nodes into a distance scale, so that a place on it is one number,
 * "along", that wraps at the loop's length. The constructor sums the node distances and then
 * measures the bends. PointAt and TangentAt go from a distance to the loop through SegmentAt,
 * while Project goes from a world position back to a distance.
 */
#include "race/race_path.h"

#include <cmath>
#include <limits>

#include "platform/scene.h"

namespace {

// Half the span over which a bend is measured: long enough to smooth the node spacing out.
constexpr float kBendSpan = 6;
// Segments searched on each side of a hint.
constexpr int kHintWindow = 6;

jl::Vec3 Flat(jl::Vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

RacePath::RacePath(std::vector<jl::Vec3> nodes) : m_nodes(std::move(nodes)) {
    const int n = size();
    m_along.assign(n, 0);
    for (int i = 1; i < n; ++i)
        m_along[i] = m_along[i - 1] + jl::Distance(m_nodes[i - 1], m_nodes[i]);
    // The closing edge back to node 0 counts: a square with 10 m sides has nodes at 0, 10, 20, 30
    // and length 40.
    m_length = n ? m_along[n - 1] + jl::Distance(m_nodes[n - 1], m_nodes[0]) : 0;
    m_curvature.assign(n, 0);
    // PointAt below needs the distances and a positive length; an invalid path keeps zero
    // curvature.
    if (!valid()) return;
    // Two chords of kBendSpan metres meeting at the node: on a circle of radius r they turn by
    // kBendSpan / r.
    for (int i = 0; i < n; ++i) {
        const jl::Vec3 back = PointAt(m_along[i] - kBendSpan);
        const jl::Vec3 ahead = PointAt(m_along[i] + kBendSpan);
        const float turn =
            jl::Angle(Flat(m_nodes[i] - back), Flat(ahead - m_nodes[i])) * jl::kDeg2Rad;
        // Flattened chords keep hills from counting as bends. A turn of 0.2 rad gives 0.2 / 6 =
        // 1/30, a radius of 30 m.
        m_curvature[i] = turn / kBendSpan;
    }
}

RacePath RacePath::FromChildren(const jl::Transform& container) {
    std::vector<jl::Vec3> nodes;
    for (int i = 0; i < container.childCount(); ++i) {
        const jl::Transform* child = container.GetChild(i);
        if (child->gameObject().activeSelf()) nodes.push_back(child->position());
    }
    return RacePath(std::move(nodes));
}

int RacePath::Wrap(int i) const {
    const int n = size();
    // % keeps the sign in C++, hence the second step: with 10 nodes, -1 gives 9 and 23 gives 3.
    // The path must not be empty.
    return ((i % n) + n) % n;
}

int RacePath::SegmentAt(float along) const {
    along = jl::Repeat(along, m_length);
    // Binary search for the last node at or before `along`.
    int lo = 0, hi = size() - 1;
    while (lo < hi) {
        // Rounds up so that lo = mid always advances; with lo 2 and hi 3, rounding down could loop
        // forever.
        const int mid = (lo + hi + 1) / 2;
        if (m_along[mid] <= along)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

jl::Vec3 RacePath::PointAt(float along) const {
    along = jl::Repeat(along, m_length);
    const int s = SegmentAt(along);
    const jl::Vec3 a = m_nodes[s], b = node(s + 1);
    const float segment = jl::Distance(a, b);
    // Coincident nodes would divide by zero, so they return the node itself.
    return segment > 0 ? a + (b - a) * ((along - m_along[s]) / segment) : a;
}

jl::Vec3 RacePath::TangentAt(float along) const {
    const int s = SegmentAt(along);
    const jl::Vec3 d = jl::Normalized(Flat(node(s + 1) - node(s)));
    return d == jl::Vec3(0) ? jl::kForward : d;
}

float RacePath::Ahead(float fromAlong, float toAlong) const {
    // On a 400 m loop, 390 to 10 is 20, but 10 to 390 is 380: a point just behind reads as almost
    // a lap ahead.
    return jl::Repeat(toAlong - fromAlong, m_length);
}

void RacePath::ProjectOnSegment(int s, jl::Vec3 p, Projection& out, float& bestSqr) const {
    const jl::Vec3 a = node(s), b = node(s + 1);
    const jl::Vec3 ab = b - a;
    const float lengthSqr = jl::Dot(ab, ab);
    const float t = lengthSqr > 0 ? jl::Clamp01(jl::Dot(p - a, ab) / lengthSqr) : 0;
    const jl::Vec3 q = a + ab * t;
    const float d = jl::SqrDistance(p, q);
    // Height counts in this distance, unlike in lateral, and on a tie the segment tried first
    // wins.
    if (d >= bestSqr) return;
    bestSqr = d;
    out.segment = Wrap(s);
    out.point = q;
    out.along = jl::Repeat(m_along[out.segment] + std::sqrt(lengthSqr) * t, m_length);
    const jl::Vec3 tangent = jl::Normalized(Flat(ab));
    out.tangent = tangent == jl::Vec3(0) ? jl::kForward : tangent;
    const jl::Vec3 right = jl::Cross(jl::kUp, out.tangent);
    out.lateral = jl::Dot(Flat(p - q), right);
}

RacePath::Projection RacePath::Project(jl::Vec3 p, int hint) const {
    Projection best;
    if (!valid()) return best;
    float bestSqr = std::numeric_limits<float>::infinity();
    if (hint < 0) {
        for (int s = 0; s < size(); ++s) ProjectOnSegment(s, p, best, bestSqr);
    } else {
        // These indices may run below 0 or past the end, as ProjectOnSegment wraps them.
        for (int s = hint - kHintWindow; s <= hint + kHintWindow; ++s)
            ProjectOnSegment(s, p, best, bestSqr);
    }
    return best;
}
