/*
 * Turns the chain of markers along a road into a grid holding a point for each lane at each
 * marker. Awake registers the road and builds the grid without drawing it; OnDestroy takes the
 * road off the list again. The build first settles the lane count, spacing and lane directions,
 * then offsets each marker position sideways and pads both ends of the grid. The overlay drawing
 * reads the finished grid together with the per-lane directions, so it has to come after a build.
 */
#include "traffic/walk_path.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/reflect.h"
#include "traffic/lane_overlay.h"

JL_ENUM_NAMES(WalkPath::EnumDir, "JalurKiri", "JalurKanan", "Maju", "Mundur")

std::vector<WalkPath*> WalkPath::s_all;

// The lane directions and the grid are not registered as fields, because DrawCurved derives them
// from these in Awake.
void WalkPath::Reflect(jl::TypeBuilder<WalkPath>& b) {
    b.Field("numberOfWays", &WalkPath::numberOfWays)
        .Field("lineSpacing", &WalkPath::lineSpacing)
        .Field("loopPath", &WalkPath::loopPath)
        .Field("direction", &WalkPath::direction)
        .Field("pathPoint", &WalkPath::pathPoint)
        .Field("pathPointTransform", &WalkPath::pathPointTransform)
        .Field("pointLength", &WalkPath::pointLength);
}
JL_REGISTER(WalkPath)

void WalkPath::Awake() {
    s_all.push_back(this);
    DrawCurved(false);
}

void WalkPath::OnDestroy() {
    std::erase(s_all, this);
}

// Even lanes lie on the left and odd ones on the right, so the parity of w picks the side: with
// four lanes under JalurKiri, 0 and 2 run forward, 1 and 3 backward.
bool WalkPath::LaneForward(int w) const {
    switch (direction) {
        case Maju:
            return true;
        case Mundur:
            return false;
        case JalurKiri:
            return w % 2 == 0;
        case JalurKanan:
            return w % 2 == 1;
    }
    return true;
}

int WalkPath::getPointsTotal(int w) const {
    return w >= 0 && w < static_cast<int>(pointLength.size()) ? pointLength[w] : 0;
}

// k must be a valid index into pathPoint, which supplies the position when the marker is null or
// the marker list is too short.
jl::Vec3 WalkPath::MarkerPosition(int k) const {
    const jl::GameObject* marker =
        k < static_cast<int>(pathPointTransform.size()) ? pathPointTransform[k] : nullptr;
    return marker ? marker->transform().position() : pathPoint[k];
}

void WalkPath::DrawCurved(bool withDraw) {
    numberOfWays = std::max(numberOfWays, 1);
    lineSpacing = std::max(lineSpacing, 0.6f);
    _forward.assign(numberOfWays, false);
    for (int w = 0; w < numberOfWays; ++w) _forward[w] = LaneForward(w);

    const int c = static_cast<int>(pathPoint.size());
    // One point gives no direction to offset from. The grid and its stored length then stay as
    // they were.
    if (c < 2) return;
    if (static_cast<int>(pathPointTransform.size()) < c)
        jl::LogWarning("road '{}': {} path points but {} markers; the rest use their stored points",
                       gameObject().name(), c, pathPointTransform.size());
    if (numberOfWays == 3 || numberOfWays > 4)
        jl::LogWarning("road '{}': {} lanes are not laid out across the road (use 1, 2 or 4)",
                       gameObject().name(), numberOfWays);

    points.Reset(numberOfWays, c + 2);
    if (pointLength.empty()) pointLength.resize(2, 0);
    pointLength[0] = c + 2;

    std::vector<jl::Vec3> p(c);
    for (int k = 0; k < c; ++k) p[k] = MarkerPosition(k);
    const float s = lineSpacing;
    for (int k = 0; k < c; ++k) {
        // a and b both point backward along the road. At an open end one of them is zero, so the
        // single adjoining segment sets the direction; a loop uses the closing segment instead.
        const jl::Vec3 a = k > 0 ? p[k - 1] - p[k] : (loopPath ? p[c - 1] - p[0] : jl::Vec3(0));
        const jl::Vec3 b = k < c - 1 ? p[k] - p[k + 1] : (loopPath ? p[c - 1] - p[0] : jl::Vec3(0));
        // a + b turned a quarter about the vertical (+Z into +X): left of the forward direction.
        const jl::Vec3 ab = a + b;
        // With markers at z = 0, 10 and 20, the middle one has ab = (0, 0, -20) and n = (-1, 0,
        // 0). At spacing 3, two lanes land at x = -3 and x = 3.
        const jl::Vec3 n = jl::Normalized(jl::Vec3(ab.z, ab.y, -ab.x));
        const int col = k + 1;
        switch (numberOfWays) {
            case 1:
                points(0, col) = p[k];
                break;
            case 2:
                points(0, col) = p[k] + s * n;
                points(1, col) = p[k] - s * n;
                break;
            case 3:
                break;  // no layout: the lanes stay at the origin
            case 4:
                points(0, col) = p[k] + s * n;
                points(1, col) = p[k] - s * n;
                points(2, col) = p[k] + 2 * s * n;
                points(3, col) = p[k] - 2 * s * n;
                break;
            default:
                // Lane 0 is never written here; the others fan out from it alternately.
                for (int w = 1; w < numberOfWays; ++w) {
                    const int lanesOut = (w + 1) / 2;  // 1 and 2 one lane out, 3 and 4 two, …
                    const float side = (w % 2 == 0 ? 1.0f : -1.0f) * static_cast<float>(lanesOut);
                    points(w, col) = points(0, col) + n * s * side;
                }
                break;
        }
    }
    for (int w = 0; w < numberOfWays; ++w) {
        points(w, 0) = points(w, 1);
        points(w, c + 1) = points(w, c);
    }
    if (withDraw) DrawLanes();
}

void WalkPath::DrawLanes() const {
    if (!LaneOverlay::Visible() || points.empty()) return;
    // The padding columns are left out: four path points give six columns, last = 4, and segments
    // 1-2, 2-3 and 3-4. A loop adds 4-1.
    const int last = points.columns() - 2;
    for (int w = 0; w < points.lanes(); ++w) {
        const jl::Color colour = _forward[w] ? LaneOverlay::kForward : LaneOverlay::kBackward;
        for (int col = 1; col < last; ++col)
            LaneOverlay::Line(points(w, col), points(w, col + 1), colour);
        if (loopPath) LaneOverlay::Line(points(w, last), points(w, 1), colour);
    }
}
