// A traffic car's path cursor: its lane on a road's grid, its direction and the column it is
// heading for. The spawner adds one at every spawn; it removes itself when the car returns to its
// pool.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"
#include "pooling/object_pool.h"

class WalkPath;

class MovePath : public jl::Component, public KORA::IPooled {
    JL_COMPONENT(MovePath, jl::Component)
    float _walkPointThreshold = 0.5f;  // arrival radius, measured horizontally
    int w = 0;                         // lane
    bool forward = false;              // towards higher columns
    WalkPath* walkPath = nullptr;
    jl::Vec3 finishPos{0};
    jl::Vec3 nextFinishPos{0};  // zero until the cursor first moves on
    int targetPoint = 0;
    int targetPointsTotal = 0;  // column of the last real path point
    bool loop = false;

    // Places the cursor of a car spawned at column _i of lane _w.
    void InitStartPosition(int _w, int _i, bool _loop, bool _forward);
    // Moves on to the next target once the current one is reached. False when the trip ends here
    // (the end of an open lane, or the road is gone).
    bool Advance();
    // The point after the target, for cars close to their target; false at the lane's ends.
    bool LookAhead(jl::Vec3& point) const;
    // The lane point before the target (where the car comes from); false where there is none.
    bool Behind(jl::Vec3& point) const;

    void OnSpawn() override {}
    void OnRecycle() override { jl::Destroy(this); }

private:
    const WalkPath* Road() const;
    mutable WalkPath* m_assigned = nullptr;
    mutable jl::Weak<WalkPath> m_road;
};
