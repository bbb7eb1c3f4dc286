// Named waypoint paths (PathManager) and their registry with curve utilities (TrafficPath).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

class PathManager : public jl::Component {
    JL_COMPONENT(PathManager, jl::Component)
    std::vector<jl::Transform*> waypoints;
    bool drawCurved = true;  // preview as a curve, else as straight segments
    jl::Vec3 size{0.7f};     // preview box per waypoint
    float radius = 0.5f;     // preview circle per waypoint

    // Takes the direct children of parent (of this path's object when null) as waypoints.
    void Create(jl::Transform* parent = nullptr);
    virtual void Create(const std::vector<jl::Transform*>& points, bool makeChildren);
    virtual float GetHandleSize(jl::Vec3 pos) const { return 1; }
    virtual std::vector<jl::Vec3> GetPathPoints(bool local) const;
    // Queues the path's preview on the lane overlay.
    void DrawPreview() const;

    static const std::vector<PathManager*>& All() { return s_all; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static std::vector<PathManager*> s_all;
};

class TrafficPath : public jl::Component {
    JL_COMPONENT(TrafficPath, jl::Component)

    // Path name to path; lives for the process, emptied when a TrafficPath is destroyed.
    static std::map<std::string, jl::Weak<PathManager>>& Paths();

    static void AddPath(jl::GameObject* path);
    static void CleanUp();
    // A dense Catmull-Rom curve through the waypoints: 10 × (n + 2) + 1 points.
    static std::vector<jl::Vec3> GetCurved(const std::vector<jl::Vec3>& waypoints);
    static jl::Vec3 GetPoint(const std::vector<jl::Vec3>& gizmoPoints, float t);
    static float GetPathLength(const std::vector<jl::Vec3>& waypoints);
    static std::vector<jl::Vec3> SmoothCurve(const std::vector<jl::Vec3>& pathToCurve,
                                             int interpolations);
    static void DrawStraight(const std::vector<jl::Vec3>& waypoints);
    static void DrawCurved(const std::vector<jl::Vec3>& pathPoints);

protected:
    void OnDestroy() override;
};
