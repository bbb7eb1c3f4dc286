// Waypoint paths and the follower that walks them: pedestrians, passengers, animals, cyclists
// and the ferry all move with a WaypointMover along a WaypointsHolder.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"

class DriveHandle;

// A marker on a path: it can hold the mover, change its speed, tilt it and call actions on it.
class Waypoint : public jl::Component {
    JL_COMPONENT(Waypoint, jl::Component)
    jl::Color color{0, 0, 0, 0};
    float radius = 0.25f;  // editor preview only
    std::string iconName;  // editor preview only
    float delay = 0;
    float angle = 0;  // roll in degrees the mover has when it stands here
    std::string callFunction;
    std::string callExitFunction;
    float newMoverSpeed = 0;
};

// The path: an ordered list of waypoints.
class WaypointsHolder : public jl::Component {
    JL_COMPONENT(WaypointsHolder, jl::Component)
    jl::Color color{0, 1, 0, 0.5f};
    std::vector<Waypoint*> waypoints;
    bool colorizeWaypoints = true;

    void AddWaypoint(Waypoint* newWaypoint);
    void Clean();  // drops missing or destroyed entries, keeping the order of the rest
    void CreateWaypoint(jl::Vec3 position, const std::string& name);

    // The waypoint at index, or nullptr when the index is outside the list or the waypoint
    // has been destroyed since it was added.
    Waypoint* At(int index) const;
    int count() const { return static_cast<int>(waypoints.size()); }

protected:
    void Awake() override;

private:
    void TrackNewEntries() const;
    // Pointers in `waypoints` dangle once their objects are swept; these ids tell which still
    // live. Kept in step with `waypoints` (entries appended by code are picked up lazily).
    mutable std::vector<jl::Weak<Waypoint>> m_alive;
};

// The ten walking paths from a stop to the seats of the vehicle, one per seat number.
class WaypointManager : public jl::Component {
    JL_COMPONENT(WaypointManager, jl::Component)
    WaypointsHolder* waypoint1 = nullptr;
    WaypointsHolder* waypoint2 = nullptr;
    WaypointsHolder* waypoint3 = nullptr;
    WaypointsHolder* waypoint4 = nullptr;
    WaypointsHolder* waypoint5 = nullptr;
    WaypointsHolder* waypoint6 = nullptr;
    WaypointsHolder* waypoint7 = nullptr;
    WaypointsHolder* waypoint8 = nullptr;
    WaypointsHolder* waypoint9 = nullptr;
    WaypointsHolder* waypoint10 = nullptr;

    WaypointsHolder* ForSeat(int seat) const;  // nullptr outside 1…10
};

class WaypointMover : public jl::Component {
    JL_COMPONENT(WaypointMover, jl::Component)
    enum class FollowType { Simple, Facing, SmoothFacing, SmoothDamping, Teleport, InvertedFacing };
    enum class LoopType { Once, Cycled, PingPong, SeveralTimes };
    struct UsedAxis {
        bool x = false, y = false, z = false;
        static void Reflect(jl::StructBuilder<UsedAxis>& b);
    };

    DriveHandle* gameManager = nullptr;  // the scene controller; nothing here reads it
    WaypointsHolder* waypointsHolder = nullptr;
    FollowType followingType = FollowType::Simple;
    LoopType loopingType = LoopType::Once;
    bool MoveOnWayImmediately = false;
    bool StartFromNearestWaypoint = false;
    UsedAxis ignorePositionAtAxis;
    float damping = 3;
    float movementSpeed = 5;  // m/s; the smoothing time in seconds for SmoothDamping
    float waypointActivationDistance = 1;
    int numberOfLoops = 0;
    float preventCollisionDistance = 0;
    bool smoothCollisionPreventing = false;
    bool dynamicWaypointsUpdate = false;
    int tempatDuduk = 1;
    int currentWaypoint = 0;
    int direction = 1;
    jl::Vec3 velocity{0};
    jl::Vec3 targetPosition{0};
    float delayTillTime = 0;
    int loopNumber = 1;
    bool inMove = false;
    bool suspended = false;
    int previousWaypoint = 0;
    float initialMovementSpeed = 0;
    bool callExitFunction = false;
    bool onWaypoint = false;
    bool penumpang = false;

    jl::Vec3 IgnorePositionByAxis(jl::Vec3 positionToUpdate) const;
    void ReverseDirection();
    void SetDirection(int _direction);
    void ReturnToPreviousWaypoint();
    bool IsOnWaypoint() const { return onWaypoint; }
    bool isMoving() const { return inMove; }
    void Suspend(bool state) { suspended = state; }
    void Pause() { suspended = true; }
    void Unpause() { suspended = false; }
    void ChangeWaypointMoverSpeed(float newSpeed) { initialMovementSpeed = newSpeed; }

protected:
    void Start() override;
    void Update() override;

private:
    bool ObstacleAllowsMoving();
    void Arrive();
    void FireExitActionWhenLeaving();
    void Move(float dt);
    void Tilt();
    void StepAndTarget(int step);
    int NearestWaypoint() const;
    Waypoint* Current() const { return waypointsHolder->At(currentWaypoint); }
};

JL_ENUM_NAMES(WaypointMover::FollowType, "Simple", "Facing", "SmoothFacing", "SmoothDamping",
              "Teleport", "InvertedFacing")
JL_ENUM_NAMES(WaypointMover::LoopType, "Once", "Cycled", "PingPong", "SeveralTimes")
