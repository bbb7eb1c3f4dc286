/*
 * Moves objects along ordered lists of waypoints and calls the actions those waypoints name. A
 * holder keeps weak handles beside its raw pointers, so asking for an index gives nullptr once
 * that waypoint is destroyed. Start picks the path, the first index and the base speed. Update
 * then checks for obstacles, pauses and delays, handles arrival or departure, and finally moves
 * and tilts the object. Arrival chooses the next index by looping mode, and a negative index marks
 * a finished path.
 */
#include "world/waypoint.h"

#include <limits>

#include "drive/drive_handle.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/profile.h"
#include "platform/reflect.h"
#include "platform/time.h"

using jl::Vec3;

// --- Waypoint -------------------------------------------------------------------------------

void Waypoint::Reflect(jl::TypeBuilder<Waypoint>& b) {
    b.Field("color", &Waypoint::color)
        .Field("radius", &Waypoint::radius)
        .Field("iconName", &Waypoint::iconName)
        .Field("delay", &Waypoint::delay)
        .Field("angle", &Waypoint::angle)
        .Field("callFunction", &Waypoint::callFunction)
        .Field("callExitFunction", &Waypoint::callExitFunction)
        .Field("newMoverSpeed", &Waypoint::newMoverSpeed);
}
JL_REGISTER(Waypoint)

// --- WaypointsHolder ------------------------------------------------------------------------

namespace {

// Whether `o` will be active once `root` (being activated now) is: its own flag and those of
// every object between it and root. Children are not marked active yet while root awakes.
bool ActiveBelow(const jl::GameObject& o, const jl::GameObject& root) {
    // The walk stops before root, so root's own flag is not asked. A waypoint on root itself
    // passes without a single check.
    for (const jl::Transform* t = &o.transform(); t && &t->gameObject() != &root; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

}  // namespace

void WaypointsHolder::Awake() {
    // A list that already has entries is kept as it is. Only an empty one is filled from the
    // children, in the order the search returns them.
    if (waypoints.empty()) {
        for (Waypoint* w : gameObject().GetComponentsInChildren<Waypoint>(true))
            if (ActiveBelow(w->gameObject(), gameObject())) AddWaypoint(w);
    }
    // Dropping the old handles makes Clean build them again from the list as it stands now.
    m_alive.clear();
    Clean();
}

void WaypointsHolder::TrackNewEntries() const {
    // A list shrunk behind our back cannot be matched entry by entry: start again from it.
    if (m_alive.size() > waypoints.size()) m_alive.clear();
    // Brings both lists to equal length, which the indexing in At and Clean relies on. With 3
    // handles and 5 waypoints, entries 3 and 4 get theirs here.
    for (size_t i = m_alive.size(); i < waypoints.size(); ++i) m_alive.emplace_back(waypoints[i]);
}

Waypoint* WaypointsHolder::At(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    TrackNewEntries();
    Waypoint* w = m_alive[index].get();
    // Both tests are needed: the handle covers a waypoint that is gone, the flag one that is
    // marked destroyed but can still be reached.
    return w && !w->destroyed() ? w : nullptr;
}

void WaypointsHolder::AddWaypoint(Waypoint* newWaypoint) {
    // Must come before the push: entries appended directly to the list need their handles first,
    // or the new handle would land at the wrong index.
    TrackNewEntries();
    if (newWaypoint && colorizeWaypoints) newWaypoint->color = color;
    waypoints.push_back(newWaypoint);
    m_alive.emplace_back(newWaypoint);
}

// Builds the kept pointers and handles side by side so that they still match by index. With A, a
// destroyed B and C, C moves from index 2 to 1 in both lists.
void WaypointsHolder::Clean() {
    TrackNewEntries();
    std::vector<Waypoint*> kept;
    std::vector<jl::Weak<Waypoint>> keptAlive;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        Waypoint* w = m_alive[i].get();
        if (!w || w->destroyed()) continue;
        kept.push_back(w);
        keptAlive.push_back(m_alive[i]);
    }
    waypoints = std::move(kept);
    m_alive = std::move(keptAlive);
}

void WaypointsHolder::CreateWaypoint(Vec3 position, const std::string& name) {
    jl::GameObject* o = jl::GameObject::Create(name, &transform());
    o->transform().SetPosition(position);
    // AddWaypoint puts it at the end of the path, gives it the path's colour if that is switched
    // on, and stores its handle.
    AddWaypoint(o->AddComponent<Waypoint>());
}

void WaypointsHolder::Reflect(jl::TypeBuilder<WaypointsHolder>& b) {
    b.Field("color", &WaypointsHolder::color)
        .Field("waypoints", &WaypointsHolder::waypoints)
        .Field("colorizeWaypoints", &WaypointsHolder::colorizeWaypoints);
    b.Method("Clean", &WaypointsHolder::Clean);
}
JL_REGISTER(WaypointsHolder)

// --- WaypointManager ------------------------------------------------------------------------

WaypointsHolder* WaypointManager::ForSeat(int seat) const {
    WaypointsHolder* const seats[] = {waypoint1, waypoint2, waypoint3, waypoint4, waypoint5,
                                      waypoint6, waypoint7, waypoint8, waypoint9, waypoint10};
    // Seats count from 1, so seat 1 reads element 0 and seat 10 element 9. The result is also
    // nullptr when that seat's path is not set.
    return seat >= 1 && seat <= 10 ? seats[seat - 1] : nullptr;
}

void WaypointManager::Reflect(jl::TypeBuilder<WaypointManager>& b) {
    b.Field("waypoint1", &WaypointManager::waypoint1)
        .Field("waypoint2", &WaypointManager::waypoint2)
        .Field("waypoint3", &WaypointManager::waypoint3)
        .Field("waypoint4", &WaypointManager::waypoint4)
        .Field("waypoint5", &WaypointManager::waypoint5)
        .Field("waypoint6", &WaypointManager::waypoint6)
        .Field("waypoint7", &WaypointManager::waypoint7)
        .Field("waypoint8", &WaypointManager::waypoint8)
        .Field("waypoint9", &WaypointManager::waypoint9)
        .Field("waypoint10", &WaypointManager::waypoint10);
}
JL_REGISTER(WaypointManager)

// --- WaypointMover --------------------------------------------------------------------------

Vec3 WaypointMover::IgnorePositionByAxis(Vec3 positionToUpdate) const {
    // An ignored axis takes the mover's own value and so adds nothing to the distance. With y
    // ignored, a mover at (1, 2, 3) sees a waypoint at (10, 5, 3) as (10, 2, 3).
    const Vec3 own = transform().position();
    if (ignorePositionAtAxis.x) positionToUpdate.x = own.x;
    if (ignorePositionAtAxis.y) positionToUpdate.y = own.y;
    if (ignorePositionAtAxis.z) positionToUpdate.z = own.z;
    return positionToUpdate;
}

// Moves the index by one whatever the size of step, and zero counts as backward. It wraps round in
// every looping mode: with 4 waypoints, 3 goes forward to 0 and 0 goes back to 3.
void WaypointMover::StepAndTarget(int step) {
    if (!waypointsHolder || waypointsHolder->count() == 0) return;
    const int last = waypointsHolder->count() - 1;
    currentWaypoint += step > 0 ? 1 : -1;
    if (currentWaypoint < 0) currentWaypoint = last;
    if (currentWaypoint > last) currentWaypoint = 0;
    if (Waypoint* w = Current()) targetPosition = w->transform().position();
}

void WaypointMover::ReverseDirection() {
    previousWaypoint = currentWaypoint;
    direction = -direction;
    StepAndTarget(direction);
}

// Takes a single step the given way. The direction field keeps its value, so the next arrival goes
// on in the old direction.
void WaypointMover::SetDirection(int _direction) {
    previousWaypoint = currentWaypoint;
    StepAndTarget(_direction);
}

void WaypointMover::ReturnToPreviousWaypoint() {
    currentWaypoint = previousWaypoint;
    if (!waypointsHolder) return;
    if (Waypoint* w = Current()) {
        targetPosition = w->transform().position();
        // The mover now stands exactly on its target, so the next Update that is free to move can
        // count as an arrival there again.
        transform().SetPosition(targetPosition);
    }
}

// Needs a holder, which Start checks first. The strict comparison keeps the lower index on a tie,
// and 0 is returned if no waypoint is left.
int WaypointMover::NearestWaypoint() const {
    int best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    const Vec3 own = transform().position();
    for (int i = 0; i < waypointsHolder->count(); ++i) {
        const Waypoint* w = waypointsHolder->At(i);
        if (!w) continue;
        const float d = jl::SqrDistance(own, IgnorePositionByAxis(w->transform().position()));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void WaypointMover::Start() {
    // The seat's path replaces the assigned one only if the tagged object, its manager and that
    // path are all found. Otherwise the assigned path stays.
    if (penumpang) {
        if (jl::GameObject* o = jl::GameObject::FindWithTag("Waypoint"))
            if (auto* manager = o->GetComponent<WaypointManager>())
                if (WaypointsHolder* seat = manager->ForSeat(tempatDuduk)) waypointsHolder = seat;
    }
    if (!waypointsHolder) {
        jl::LogWarning("No WaypointsHolder attached to {}", gameObject().name());
        return;
    }
    // Keeps physics from turning the body, as Move and Tilt set the rotation themselves.
    if (auto* body = GetComponent<jl::Rigidbody>()) body->freezeRotation = true;
    // The base speed from which ObstacleAllowsMoving works out movementSpeed, so slowing down
    // never loses the original value.
    initialMovementSpeed = movementSpeed;
    currentWaypoint = StartFromNearestWaypoint ? NearestWaypoint() : 0;
    Waypoint* first = Current();
    if (!first) return;
    // Has to precede the target: IgnorePositionByAxis reads the mover's current position, so after
    // the jump the ignored axes hold the waypoint's values.
    if (MoveOnWayImmediately) transform().SetPosition(first->transform().position());
    targetPosition = IgnorePositionByAxis(first->transform().position());
}

// False when an obstacle ahead keeps the mover standing this frame.
bool WaypointMover::ObstacleAllowsMoving() {
    if (preventCollisionDistance <= 0) return true;
    const Vec3 origin = transform().position();
    jl::RaycastHit hit;
    const bool blocked =
        jl::Physics::SphereCast(origin, 0.5f, transform().forward(), hit, preventCollisionDistance,
                                jl::kDefaultRaycastLayers, false, GetComponent<jl::Rigidbody>());
    if (!blocked) {
        // Undoes any earlier slowing. A base speed changed by a waypoint or by
        // ChangeWaypointMoverSpeed also comes into use here.
        movementSpeed = initialMovementSpeed;
        return true;
    }
    if (!smoothCollisionPreventing) return false;
    // Speed falls in proportion to the free distance. With a base speed of 8 and a range of 4, an
    // obstacle at 2 m gives 4; at 1 m it gives 2, the lowest speed that still moves, and at 0.9 m
    // the mover stands.
    movementSpeed =
        initialMovementSpeed * jl::Distance(origin, hit.point) / preventCollisionDistance;
    // Closer than one metre: the proportional speed would only creep into the obstacle.
    return movementSpeed >= initialMovementSpeed / preventCollisionDistance;
}

void WaypointMover::Update() {
    const jl::profile::Scope zone(jl::profile::Zone::Traffic);
    if (!waypointsHolder || currentWaypoint < 0) {
        inMove = false;
        return;
    }
    // The obstacle test comes first and so updates movementSpeed even while the mover is suspended
    // or waiting. A delay ends only when the time is past delayTillTime, not equal to it.
    if (!ObstacleAllowsMoving() || suspended || delayTillTime >= jl::Time::time()) {
        inMove = false;
        return;
    }
    inMove = true;
    // Otherwise the target is set only on a change of waypoint, and a waypoint that itself moves
    // would not be followed.
    if (dynamicWaypointsUpdate)
        if (Waypoint* w = Current(); w && targetPosition != w->transform().position())
            targetPosition = IgnorePositionByAxis(w->transform().position());

    if (jl::Distance(transform().position(), targetPosition) < waypointActivationDistance) {
        Arrive();
        if (currentWaypoint < 0) return;  // the path is finished: this frame ends standing
    } else {
        onWaypoint = false;
        FireExitActionWhenLeaving();
    }
    Move(jl::Time::deltaTime());
    // Comes after Move, because the facing modes set the whole rotation and would overwrite the
    // roll.
    Tilt();
}

void WaypointMover::Arrive() {
    // Saved before the action runs, so the step below starts from the waypoint reached whatever
    // the action does to currentWaypoint.
    const int reached = currentWaypoint;
    if (Waypoint* w = Current()) {
        // Takes effect from the next Update. Unless the path ends here, this frame still moves
        // towards the next target.
        if (w->delay > 0) delayTillTime = jl::Time::time() + w->delay;
        if (!w->callFunction.empty()) gameObject().SendMessage(w->callFunction);
        if (w->newMoverSpeed > 0) initialMovementSpeed = w->newMoverSpeed;
    }
    onWaypoint = true;
    previousWaypoint = reached;
    currentWaypoint = reached + direction;

    const int last = waypointsHolder->count() - 1;
    if (currentWaypoint < 0 || currentWaypoint > last) {
        switch (loopingType) {
            case LoopType::Once:
                // Update stands still on a negative index. Returning here also skips arming the
                // exit action for this arrival.
                currentWaypoint = -1;
                return;
            case LoopType::Cycled:
                currentWaypoint = currentWaypoint < 0 ? last : 0;
                break;
            case LoopType::PingPong:
                // Turns round and aims at the end waypoint once more. With last = 3, index 4
                // becomes 3 again with direction -1, and the arrival after that leads to 2.
                direction = -direction;
                currentWaypoint = reached;
                break;
            case LoopType::SeveralTimes:
                // loopNumber starts at 1 and counts the current pass. With numberOfLoops = 3 the
                // path restarts at the first two ends and finishes at the third; 0 or 1 gives one
                // pass.
                if (loopNumber >= numberOfLoops) {
                    currentWaypoint = -1;
                    return;
                }
                ++loopNumber;
                currentWaypoint = 0;
                break;
        }
    }
    if (Waypoint* next = Current()) {
        targetPosition = IgnorePositionByAxis(next->transform().position());
    } else {
        // Without a wrap this takes back the step, leaving the index at the waypoint just reached.
        currentWaypoint -= direction;
        jl::LogWarning("Waypoint is missed in {}", gameObject().name());
    }
    // Arms the exit action, which FireExitActionWhenLeaving disarms once it has called it.
    callExitFunction = true;
}

void WaypointMover::FireExitActionWhenLeaving() {
    // Runs while the mover is still near the old waypoint but not yet near the new target. Update
    // returns early during a delay, so the action waits until the delay is over.
    if (!callExitFunction) return;
    const Waypoint* left = waypointsHolder->At(previousWaypoint);
    if (!left || left->callExitFunction.empty()) return;
    // Measured like the arrival: on the axes the mover follows.
    const Vec3 near = IgnorePositionByAxis(left->transform().position());
    if (jl::Distance(transform().position(), near) >= waypointActivationDistance) return;
    callExitFunction = false;
    gameObject().SendMessage(left->callExitFunction);
}

void WaypointMover::Move(float dt) {
    jl::Transform& t = transform();
    const float step = movementSpeed * dt;
    switch (followingType) {
        case FollowType::Simple:
            // MoveTowards stops at the target, so a long frame cannot overshoot it.
            t.SetPosition(jl::MoveTowards(t.position(), targetPosition, step));
            break;
        case FollowType::Facing:
            t.LookAt(targetPosition);
            t.Translate(jl::kForward * step);
            break;
        case FollowType::SmoothFacing: {
            const Vec3 to = targetPosition - t.position();
            // A zero vector has no direction to look along, so the rotation is left alone when the
            // mover stands on the target.
            if (jl::SqrMagnitude(to) > 1e-12f)
                t.SetRotation(jl::Slerp(t.rotation(), jl::LookRotation(to), dt * damping));
            t.Translate(jl::kForward * step);
            break;
        }
        case FollowType::SmoothDamping:
            // The velocity field carries the damping state from frame to frame.
            t.SetPosition(jl::SmoothDamp(t.position(), targetPosition, velocity, movementSpeed,
                                         std::numeric_limits<float>::infinity(), dt));
            break;
        case FollowType::Teleport:
            t.SetPosition(targetPosition);
            break;
        case FollowType::InvertedFacing:
            t.LookAt(targetPosition);
            // With its back now to the target, moving backwards brings the mover closer.
            t.Rotate(jl::kUp, 180.0f, jl::Space::Self);
            t.Translate(jl::kBack * step);
            break;
    }
}

// Rolls the mover from the angle of the waypoint it left to that of its target as it nears it.
void WaypointMover::Tilt() {
    const Waypoint* from = waypointsHolder->At(previousWaypoint);
    const Waypoint* to = Current();
    if (!from || !to) return;
    const float d1 = jl::Distance(from->transform().position(), to->transform().position());
    const float d2 = jl::Distance(transform().position(), targetPosition);
    // The share of the way covered: with 10 m between the waypoints and 4 m left, t is 0.6, so
    // angles 0 and 20 give a roll of 12. Waypoints at the same spot use the target's angle at
    // once.
    const float t = d1 > 0 ? jl::Clamp01(1.0f - d2 / d1) : 1.0f;
    const float yaw = transform().localEulerAngles().y;
    // Pitch is set to zero and only the yaw is kept, so the mover stays level on a sloping path.
    transform().SetLocalEulerAngles(Vec3(0, yaw, jl::Lerp(from->angle, to->angle, t)));
}

void WaypointMover::UsedAxis::Reflect(jl::StructBuilder<UsedAxis>& b) {
    b.Field("x", &UsedAxis::x).Field("y", &UsedAxis::y).Field("z", &UsedAxis::z);
}

void WaypointMover::Reflect(jl::TypeBuilder<WaypointMover>& b) {
    // Running state is registered beside the settings, but Start sets currentWaypoint and
    // initialMovementSpeed again once it has a path.
    b.Field("gameManager", &WaypointMover::gameManager)
        .Field("waypointsHolder", &WaypointMover::waypointsHolder)
        .Field("followingType", &WaypointMover::followingType)
        .Field("loopingType", &WaypointMover::loopingType)
        .Field("MoveOnWayImmediately", &WaypointMover::MoveOnWayImmediately)
        .Field("StartFromNearestWaypoint", &WaypointMover::StartFromNearestWaypoint)
        .Field("ignorePositionAtAxis", &WaypointMover::ignorePositionAtAxis)
        .Field("damping", &WaypointMover::damping)
        .Field("movementSpeed", &WaypointMover::movementSpeed)
        .Field("waypointActivationDistance", &WaypointMover::waypointActivationDistance)
        .Field("numberOfLoops", &WaypointMover::numberOfLoops)
        .Field("preventCollisionDistance", &WaypointMover::preventCollisionDistance)
        .Field("smoothCollisionPreventing", &WaypointMover::smoothCollisionPreventing)
        .Field("dynamicWaypointsUpdate", &WaypointMover::dynamicWaypointsUpdate)
        .Field("tempatDuduk", &WaypointMover::tempatDuduk)
        .Field("currentWaypoint", &WaypointMover::currentWaypoint)
        .Field("direction", &WaypointMover::direction)
        .Field("velocity", &WaypointMover::velocity)
        .Field("targetPosition", &WaypointMover::targetPosition)
        .Field("delayTillTime", &WaypointMover::delayTillTime)
        .Field("loopNumber", &WaypointMover::loopNumber)
        .Field("inMove", &WaypointMover::inMove)
        .Field("suspended", &WaypointMover::suspended)
        .Field("previousWaypoint", &WaypointMover::previousWaypoint)
        .Field("initialMovementSpeed", &WaypointMover::initialMovementSpeed)
        .Field("callExitFunction", &WaypointMover::callExitFunction)
        .Field("onWaypoint", &WaypointMover::onWaypoint)
        .Field("penumpang", &WaypointMover::penumpang);
    b.Method("ReverseDirection", &WaypointMover::ReverseDirection)
        .Method("SetDirection", &WaypointMover::SetDirection)
        .Method("ReturnToPreviousWaypoint", &WaypointMover::ReturnToPreviousWaypoint)
        .Method("Suspend", &WaypointMover::Suspend)
        .Method("Pause", &WaypointMover::Pause)
        .Method("Unpause", &WaypointMover::Unpause)
        .Method("ChangeWaypointMoverSpeed", &WaypointMover::ChangeWaypointMoverSpeed);
}
JL_REGISTER(WaypointMover)
