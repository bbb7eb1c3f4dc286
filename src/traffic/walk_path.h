// A road's lane grid: from a chain of markers along the middle of a road, the point of every lane
// at every marker. Traffic cars follow the grid through their path cursor (MovePath).
#pragma once

#include <array>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

// [lane, column] table of lane points. Column k + 1 belongs to path point k; columns 0 and c + 1
// repeat their neighbours so cursors can step one past either end.
class LaneGrid {
public:
    void Reset(int lanes, int columns) {
        m_lanes = lanes;
        m_columns = columns;
        m_points.assign(static_cast<size_t>(lanes) * columns, jl::Vec3(0));
    }
    void Clear() { Reset(0, 0); }
    bool empty() const { return m_points.empty(); }
    int lanes() const { return m_lanes; }
    int columns() const { return m_columns; }
    jl::Vec3& operator()(int lane, int column) { return m_points[Index(lane, column)]; }
    const jl::Vec3& operator()(int lane, int column) const { return m_points[Index(lane, column)]; }

private:
    size_t Index(int lane, int column) const {
        return static_cast<size_t>(lane) * m_columns + column;
    }
    int m_lanes = 0;
    int m_columns = 0;
    std::vector<jl::Vec3> m_points;
};

class WalkPath : public jl::Component {
    JL_COMPONENT(WalkPath, jl::Component)
    // Which lanes run forward, from the first path point to the last. Lanes 0, 2, … lie left of
    // the forward direction, so JalurKiri is keep-left traffic and JalurKanan keep-right.
    enum EnumDir { JalurKiri = 0, JalurKanan = 1, Maju = 2, Mundur = 3 };

    int numberOfWays = 2;
    float lineSpacing = 3;
    bool loopPath = false;
    EnumDir direction = JalurKiri;
    std::vector<jl::Vec3> pathPoint;  // as placed; its length fixes the number of columns
    std::vector<jl::GameObject*> pathPointTransform;  // the markers the grid is computed from
    std::vector<int> pointLength{0, 0};               // [0] = number of grid columns
    std::vector<bool> _forward;                       // per lane, filled with the grid
    LaneGrid points;

    // Builds the lane grid; withDraw also draws the lanes on the lane overlay when it is shown.
    void DrawCurved(bool withDraw);
    jl::Vec3 getNextPoint(int w, int index) const { return points(w, index); }
    jl::Vec3 getStartPoint(int w) const { return points(w, 1); }
    int getPointsTotal(int w) const;

    // Whether lane w runs forward under `direction`.
    bool LaneForward(int w) const;
    // Queues this road's lane lines on the overlay: green forward lanes, red backward ones.
    void DrawLanes() const;
    // Roads of the running scene (for the overlay).
    static const std::vector<WalkPath*>& All() { return s_all; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    jl::Vec3 MarkerPosition(int k) const;
    static std::vector<WalkPath*> s_all;
};
