/*
 * Steps a car's cursor along the columns of one lane in a road's point grid. InitStartPosition
 * picks the first target from the spawn column, and Advance then moves the target one column per
 * arrival until an open lane ends or a closed one wraps. Grid access goes through Road, which
 * yields null for a missing road, an empty grid or a lane outside it. walkPath has to be assigned
 * before InitStartPosition, which otherwise returns without setting a target.
 */
#include "traffic/move_path.h"

#include "platform/reflect.h"
#include "traffic/walk_path.h"

void MovePath::Reflect(jl::TypeBuilder<MovePath>& b) {
    b.Field("_walkPointThreshold", &MovePath::_walkPointThreshold)
        .Field("w", &MovePath::w)
        .Field("forward", &MovePath::forward)
        .Field("walkPath", &MovePath::walkPath)
        .Field("finishPos", &MovePath::finishPos)
        .Field("nextFinishPos", &MovePath::nextFinishPos)
        .Field("targetPoint", &MovePath::targetPoint)
        .Field("targetPointsTotal", &MovePath::targetPointsTotal)
        .Field("loop", &MovePath::loop);
}
JL_REGISTER(MovePath)

const WalkPath* MovePath::Road() const {
    // A newly assigned road is live; after that the weak reference notices when it is destroyed.
    if (walkPath != m_assigned) {
        m_assigned = walkPath;
        m_road = walkPath;
    }
    const WalkPath* road = m_road.get();
    return road && !road->points.empty() && w >= 0 && w < road->points.lanes() ? road : nullptr;
}

void MovePath::InitStartPosition(int _w, int _i, bool _loop, bool _forward) {
    forward = _forward;
    w = _w;
    loop = _loop;
    const WalkPath* road = Road();
    if (!road) return;
    targetPointsTotal = road->getPointsTotal(0) - 2;
    int t;
    if (loop) {
        // With 10 as the last path column, a car spawned at 4 aims for 5 going forward and for 4,
        // its own column, going back. On a closed lane a forward car at 10 wraps to 1.
        const bool inside = _i >= 1 && _i < targetPointsTotal;
        t = inside ? (forward ? _i + 1 : _i) : (forward ? 1 : targetPointsTotal);
    } else {
        t = forward ? _i + 1 : _i;
    }
    targetPoint = t;
    finishPos = road->points(w, t);
}

bool MovePath::Advance() {
    const WalkPath* road = Road();
    if (!road) return false;
    if (forward) {
        if (targetPoint != targetPointsTotal) {
            ++targetPoint;
            finishPos = road->points(w, targetPoint);
            // At the last column there is no next point, so nextFinishPos keeps its old value.
            if (targetPoint != targetPointsTotal) nextFinishPos = road->points(w, targetPoint + 1);
            return true;
        }
        if (!loop) return false;
        finishPos = road->getStartPoint(w);
        targetPoint = 0;  // the next arrival re-targets column 1 and moves on from there
        return true;
    }
    if (targetPoint >= 1) {
        --targetPoint;
        finishPos = road->points(w, targetPoint);
        if (targetPoint >= 1) nextFinishPos = road->points(w, targetPoint - 1);
        return true;
    }
    if (!loop) return false;
    finishPos = road->points(w, targetPointsTotal);
    targetPoint = targetPointsTotal;
    return true;
}

bool MovePath::LookAhead(jl::Vec3& point) const {
    const WalkPath* road = Road();
    // The range leaves a neighbour on both sides, so either direction can read its next column.
    if (!road || targetPoint < 1 || targetPoint >= targetPointsTotal) return false;
    point = road->points(w, forward ? targetPoint + 1 : targetPoint - 1);
    return true;
}

bool MovePath::Behind(jl::Vec3& point) const {
    const WalkPath* road = Road();
    const int column = forward ? targetPoint - 1 : targetPoint + 1;
    if (!road || column < 0 || column >= road->points.columns()) return false;
    point = road->points(w, column);
    return true;
}
