/*
 * Keeps track of the waypoint paths and does the curve arithmetic for them. On Awake a PathManager
 * enters itself in s_all and in TrafficPath's registry, there under a unique name. Its destruction
 * removes it from s_all only; the registry holds weak references, and CleanUp drops the dead ones
 * at the next AddPath. For the overlay, DrawPreview turns the waypoints into positions and passes
 * them to DrawCurved or DrawStraight, which queue lines in LaneOverlay.
 */
#include "traffic/traffic_path.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/reflect.h"
#include "traffic/lane_overlay.h"

// --- PathManager ---

std::vector<PathManager*> PathManager::s_all;

void PathManager::Reflect(jl::TypeBuilder<PathManager>& b) {
    b.Field("waypoints", &PathManager::waypoints)
        .Field("drawCurved", &PathManager::drawCurved)
        .Field("size", &PathManager::size)
        .Field("radius", &PathManager::radius);
}
JL_REGISTER(PathManager)

void PathManager::Awake() {
    s_all.push_back(this);
    TrafficPath::AddPath(&gameObject());
}

void PathManager::OnDestroy() {
    std::erase(s_all, this);
}

void PathManager::Create(jl::Transform* parent) {
    const jl::Transform& from = parent ? *parent : transform();
    std::vector<jl::Transform*> children;
    for (int i = 0; i < from.childCount(); ++i) children.push_back(from.GetChild(i));
    // The children stay under the parent they have; only the waypoint list changes.
    Create(children, false);
}

void PathManager::Create(const std::vector<jl::Transform*>& points, bool makeChildren) {
    if (points.size() < 2) {
        jl::LogWarning("Not enough waypoints placed - minimum is 2. Cancelling.");
        return;
    }
    if (makeChildren)
        for (jl::Transform* p : points)
            if (p) p->SetParent(&transform());
    waypoints = points;
}

std::vector<jl::Vec3> PathManager::GetPathPoints(bool local) const {
    std::vector<jl::Vec3> out;
    out.reserve(waypoints.size());
    // Null entries are left out, so the result can be shorter than waypoints and its indices need
    // not match.
    for (const jl::Transform* t : waypoints)
        if (t) out.push_back(local ? t->localPosition() : t->position());
    return out;
}

void PathManager::DrawPreview() const {
    if (!LaneOverlay::Visible()) return;
    const std::vector<jl::Vec3> pts = GetPathPoints(false);
    if (drawCurved)
        TrafficPath::DrawCurved(pts);
    else
        TrafficPath::DrawStraight(pts);
    // A box of `size` and a circle of `radius` mark each waypoint.
    const jl::Vec3 h = size * 0.5f;
    constexpr int kSides = 12;
    for (const jl::Vec3& p : pts) {
        // The four sign pairs of u and v, with one edge along each axis, give the box's 12 edges.
        for (float u : {-1.0f, 1.0f})
            for (float v : {-1.0f, 1.0f}) {
                const jl::Color c = LaneOverlay::kPath;
                LaneOverlay::Line(p + h * jl::Vec3(-1, u, v), p + h * jl::Vec3(1, u, v), c);
                LaneOverlay::Line(p + h * jl::Vec3(u, -1, v), p + h * jl::Vec3(u, 1, v), c);
                LaneOverlay::Line(p + h * jl::Vec3(u, v, -1), p + h * jl::Vec3(u, v, 1), c);
            }
        for (int i = 0; i < kSides; ++i) {
            const float a0 = 2 * jl::kPi * i / kSides, a1 = 2 * jl::kPi * (i + 1) / kSides;
            LaneOverlay::Line(p + radius * jl::Vec3(std::cos(a0), 0, std::sin(a0)),
                              p + radius * jl::Vec3(std::cos(a1), 0, std::sin(a1)),
                              LaneOverlay::kPath);
        }
    }
}

// --- TrafficPath ---

void TrafficPath::Reflect(jl::TypeBuilder<TrafficPath>& b) {}
JL_REGISTER(TrafficPath)

std::map<std::string, jl::Weak<PathManager>>& TrafficPath::Paths() {
    static std::map<std::string, jl::Weak<PathManager>> paths;
    return paths;
}

void TrafficPath::OnDestroy() {
    // The registry is static, so destroying one TrafficPath empties it for all.
    Paths().clear();
}

void TrafficPath::AddPath(jl::GameObject* path) {
    if (!path) return;
    std::string name = path->name();
    static constexpr std::string_view kClone = "(Clone)";
    for (size_t at; (at = name.find(kClone)) != std::string::npos;) name.erase(at, kClone.size());
    PathManager* manager = path->GetComponentInChildren<PathManager>(true);
    if (!manager) {
        jl::LogWarning("Called AddPath() but GameObject {} has no PathManager attached.", name);
        return;
    }
    // Comes before the name test, so a name whose path is gone can be taken again.
    CleanUp();
    auto& paths = Paths();
    if (paths.count(name)) {
        const std::string base = name + '#';
        // The condition does the work: it writes each candidate into name and stops at the first
        // unused one. With "Road" and "Road#1" taken, the path becomes "Road#2".
        for (int k = 1; paths.count(name = base + std::to_string(k)); ++k) {
        }
    }
    path->SetName(name);
    paths[name] = manager;
}

void TrafficPath::CleanUp() {
    auto& paths = Paths();
    // Names are gathered first because erasing inside the loop would invalidate its iterator.
    std::vector<std::string> dead;
    for (const auto& [name, manager] : paths)
        if (!manager || manager->destroyed()) dead.push_back(name);
    for (const std::string& name : dead) paths.erase(name);
}

std::vector<jl::Vec3> TrafficPath::GetCurved(const std::vector<jl::Vec3>& waypoints) {
    const int n = static_cast<int>(waypoints.size());
    if (n < 2) return waypoints;
    // The end points are repeated as outer control points so the curve starts and ends on them.
    std::vector<jl::Vec3> control(n + 2);
    control[0] = waypoints[1];
    std::copy(waypoints.begin(), waypoints.end(), control.begin() + 1);
    control[n + 1] = waypoints[n - 1];
    // Ten steps per control point, however long the path: 3 waypoints give 5 control points, 2
    // spans and 51 samples, 25 steps to a span.
    const int m = 10 * (n + 2);
    std::vector<jl::Vec3> out(m + 1);
    for (int i = 0; i <= m; ++i) out[i] = GetPoint(control, static_cast<float>(i) / m);
    return out;
}

// Evaluates a uniform Catmull-Rom spline, which passes through the inner points; the outer two
// only shape the ends. With 5 points and t = 0.75, x is 1.5, so j = 1 and u = 0.5: the middle of
// the span from points[2] to points[3]. t must not be negative, as j is limited only from above.
jl::Vec3 TrafficPath::GetPoint(const std::vector<jl::Vec3>& points, float t) {
    const int L = static_cast<int>(points.size());
    if (L < 4) return L > 0 ? points[0] : jl::Vec3(0);
    const float x = (L - 3) * t;
    // At t = 1 the floor would start a span past the end; the limit keeps the last span, with u =
    // 1.
    const int j = std::min(static_cast<int>(std::floor(x)), L - 4);
    const float u = x - j;
    const jl::Vec3 &p0 = points[j], &p1 = points[j + 1], &p2 = points[j + 2], &p3 = points[j + 3];
    return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u * u);
}

float TrafficPath::GetPathLength(const std::vector<jl::Vec3>& waypoints) {
    float length = 0;
    for (size_t i = 1; i < waypoints.size(); ++i)
        length += jl::Distance(waypoints[i - 1], waypoints[i]);
    return length;
}

// Treats the whole path as the control points of one Bézier curve and samples it by repeated
// interpolation, so only the first and last points are sure to lie on the result. Three points at
// t = 0.5 give a quarter of the first, half of the second and a quarter of the third. The work
// grows with the cube of the point count.
std::vector<jl::Vec3> TrafficPath::SmoothCurve(const std::vector<jl::Vec3>& pathToCurve,
                                               int interpolations) {
    const int c = static_cast<int>(pathToCurve.size());
    const int r = std::max(interpolations, 1);
    const int total = c * r;
    std::vector<jl::Vec3> out;
    out.reserve(total);
    std::vector<jl::Vec3> work(c);
    for (int i = 0; i < total; ++i) {
        // A single sample would divide by zero, so it takes t = 0.
        const float t = total > 1 ? static_cast<float>(i) / (total - 1) : 0.0f;
        work = pathToCurve;
        // Each round leaves one point fewer. Going up in k is needed in place: work[k + 1] must
        // still hold the previous round's value.
        for (int j = c - 1; j >= 1; --j)
            for (int k = 0; k < j; ++k) work[k] = (1 - t) * work[k] + t * work[k + 1];
        out.push_back(work[0]);
    }
    return out;
}

void TrafficPath::DrawStraight(const std::vector<jl::Vec3>& waypoints) {
    for (size_t i = 1; i < waypoints.size(); ++i)
        LaneOverlay::Line(waypoints[i - 1], waypoints[i], LaneOverlay::kPath);
}

void TrafficPath::DrawCurved(const std::vector<jl::Vec3>& pathPoints) {
    const std::vector<jl::Vec3> curve = GetCurved(pathPoints);
    if (curve.size() < 2) return;
    DrawStraight(curve);
}
