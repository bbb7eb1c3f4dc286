#include "traffic/car_ai_controller.h"

#include <cmath>
#include <cstdint>

#include "platform/physics.h"
#include "platform/profile.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/vehicle.h"
#include "pooling/object_pool.h"
#include "traffic/car_wheels.h"
#include "traffic/move_path.h"

namespace {
constexpr float kHeadingLimit = 60;   // degrees off the target before the clock runs
constexpr float kHeadingTime = 2;     // seconds off the target before the vehicle leaves
constexpr float kOverturnTime = 1;    // seconds with fewer than 3 grounded wheels
constexpr float kBendSpeed = 0.3f;    // share of the cruising speed in bends and before lights
constexpr float kMaxSteer = 20;       // degrees of the front wheels
constexpr float kLookAheadRange = 5;  // metres from the target where steering looks past it
constexpr float kBendRange = 10;      // metres from the target where bends are checked

// Wheel colliders on the vehicle and below it, switched off or not (counted at every spawn,
// without building a list).
int CountWheels(const jl::GameObject& o) {
    int n = 0;
    for (const auto& c : o.components())
        n += !c->destroyed() && jl::ComponentCast<jl::WheelCollider>(c.get()) != nullptr;
    for (int i = 0; i < o.transform().childCount(); ++i)
        n += CountWheels(o.transform().GetChild(i)->gameObject());
    return n;
}

float FlatDistance(jl::Vec3 a, jl::Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The traffic cars' grid: squares of kCell metres, hashed into kCells lists, so that a far car
// finds the cars round it without looking at every one.
constexpr float kCell = 12;  // more than the half lengths of two buses and the clearance
constexpr int kCells = 1024;
CarAIController* g_cells[kCells] = {};

int CellOf(float x, float z) {
    const auto cx = static_cast<int64_t>(std::floor(x / kCell));
    const auto cz = static_cast<int64_t>(std::floor(z / kCell));
    return static_cast<int>(static_cast<uint64_t>(cx * 73856093 ^ cz * 19349663) % kCells);
}

// How far apart two box colliders are along the first one's own ground axes (negative: they
// overlap there). Leaving out the second box's axes makes it an underestimate, the safe side.
float GroundGap(const jl::BoxCollider& first, const jl::BoxCollider& second) {
    const jl::Transform &a = first.transform(), &b = second.transform();
    const jl::Vec3 aHalf = first.size * 0.5f, bHalf = second.size * 0.5f;
    const jl::Vec3 d = b.TransformPoint(second.center) - a.TransformPoint(first.center);
    float gap = -1e9f;
    for (const auto& [axis, half] :
         {std::pair{a.right(), aHalf.x}, std::pair{a.forward(), aHalf.z}}) {
        const float reach = half + bHalf.x * std::fabs(jl::Dot(b.right(), axis)) +
                            bHalf.z * std::fabs(jl::Dot(b.forward(), axis));
        gap = std::max(gap, std::fabs(jl::Dot(d, axis)) - reach);
    }
    return gap;
}

// The vehicle's largest renderer (its body): whether a camera sees it tells whether the vehicle
// is in sight.
jl::Renderer* LargestRenderer(const jl::GameObject& o) {
    jl::Renderer* best = nullptr;
    o.ForEachComponentInChildren<jl::Renderer>([&best](jl::Renderer& r) {
        if (!best || r.boundsRadius() > best->boundsRadius()) best = &r;
    });
    return best;
}
}  // namespace

void CarAIController::Reflect(jl::TypeBuilder<CarAIController>& b) {
    b.Field("rigbody", &CarAIController::rigbody)
        .Field("bc", &CarAIController::bc)
        .Field("movePath", &CarAIController::movePath)
        .Field("carMove", &CarAIController::carMove)
        .Field("fwdVector", &CarAIController::fwdVector)
        .Field("LRVector", &CarAIController::LRVector)
        .Field("startSpeed", &CarAIController::startSpeed)
        .Field("curMoveSpeed", &CarAIController::curMoveSpeed)
        .Field("angleBetweenPoint", &CarAIController::angleBetweenPoint)
        .Field("targetSteerAngle", &CarAIController::targetSteerAngle)
        .Field("upTurnTimer", &CarAIController::upTurnTimer)
        .Field("moveBrake", &CarAIController::moveBrake)
        .Field("isACar", &CarAIController::isACar)
        .Field("isABike", &CarAIController::isABike)
        .Field("tempStop", &CarAIController::tempStop)
        .Field("player", &CarAIController::player)
        .Field("hilang", &CarAIController::hilang)
        .Field("waktu", &CarAIController::waktu)
        .Field("moveSpeed", &CarAIController::moveSpeed)
        .Field("distanceToCar", &CarAIController::distanceToCar)
        .Field("maxAngleToMoveBreak", &CarAIController::maxAngleToMoveBreak);
}
JL_REGISTER(CarAIController)

void CarAIController::Awake() {
    rigbody = GetComponent<jl::Rigidbody>();
    movePath = GetComponent<MovePath>();
    carMove = GetComponent<CarDrive>();
    m_wheels = GetComponent<CarWheels>();
}

void CarAIController::Start() {
    player = jl::GameObject::FindWithTag("Player");
    m_player = player;
    startSpeed = moveSpeed;
    isACar = CountWheels(gameObject()) >= 3;
    isABike = !isACar;
    bc = GetComponent<jl::BoxCollider>();
    m_look = LargestRenderer(gameObject());
    // Spread by where the car was put on its lane, the same in every run of a drive.
    if (movePath) m_tick = (movePath->targetPoint + movePath->w) % kFarEvery;
}

jl::GameObject* CarAIController::Player() {
    if (player && !m_player) player = nullptr;  // the player's vehicle was destroyed
    return player;
}

bool CarAIController::StillDriving() const {
    return gameObject().activeInHierarchy() && !destroyed();
}

void CarAIController::GiveBack() {
    KORA::ObjectPoolingExtentions::Recycle(&gameObject());
}

void CarAIController::OnRecycle() {
    if (m_far) SetFar(false);
    jl::Destroy(this);
}

// A world torn down at once calls no callbacks: the grid must not keep a car that is gone.
CarAIController::~CarAIController() {
    LeaveGrid();
}

void CarAIController::OnDisable() {
    LeaveGrid();  // its place there is taken again at its next move
}

// --- frame step ---

void CarAIController::Update() {
    const jl::profile::Scope zone(jl::profile::Zone::Traffic);
    if (m_far) return;  // sensed and moved in its physics steps
    Sense();
    if (carMove && isACar) carMove->Move(curMoveSpeed, 0, 0, 0);
    if (!StayInRange() || !movePath) return;
    const jl::Transform& t = transform();
    const jl::Vec3 p = t.position();
    const jl::Vec3 f = t.forward();
    const jl::Vec3 target = movePath->finishPos;
    const jl::Vec3 toTarget = jl::Vec3(target.x, p.y, target.z) - p;
    angleBetweenPoint = std::fabs(jl::SignedAngle(toTarget, f, jl::kUp));
    if (angleBetweenPoint > kHeadingLimit) {
        hilang = true;
        waktu += jl::Time::deltaTime();
        if (waktu > kHeadingTime) GiveBack();
    } else {
        waktu = 0;
    }
}

void CarAIController::Sense() {
    const jl::Vec3 p = transform().position();
    const jl::Vec3 f = transform().forward();
    const float length = bc ? bc->size.z : 0;
    // Just past the front of the body, a metre up: where the rays start.
    fwdVector =
        LRVector = {p.x + f.x * length * 0.5f + 0.1f, p.y + 1, p.z + f.z * length * 0.5f + 0.1f};
    PushRay();
}

bool CarAIController::StayInRange() {
    if (jl::GameObject* pl = Player();
        pl && jl::Distance(transform().position(), pl->transform().position()) > kRecycleDistance)
        GiveBack();
    return StillDriving();  // false once back in the pool: nothing left to check
}

void CarAIController::PushRay() {
    const jl::Vec3 f = transform().forward();
    const jl::Vec3 r = transform().right();
    const jl::Vec3 origins[3] = {fwdVector, LRVector - r, LRVector + r};
    jl::RaycastHit hit;
    m_needsBody = false;
    const bool seen =
        jl::Physics::RaycastFirst(origins, f, hit, kRayLength, jl::kAllLayers, true, rigbody) >= 0;
    if (seen && hit.collider) {
        const float d = jl::Distance(fwdVector, hit.point);
        // Like a vehicle's own parts, a collider on a body belongs to the body's object.
        jl::GameObject& other =
            hit.rigidbody ? hit.rigidbody->gameObject() : hit.collider->gameObject();
        // A car coming the other way (seen round a bend or across a junction) drives in
        // another lane whatever its lane number: if it held this car, and this car held it,
        // both would wait for each other for ever. The road counts as clear.
        const bool oncoming = jl::Dot(other.transform().forward(), f) < 0;
        if (other.CompareTag("Car") && oncoming) m_needsBody = true;
        if (other.CompareTag("Car") && !oncoming) {
            const MovePath* theirs = other.GetComponent<MovePath>();
            // A car of another road with the same lane number shares this lane only where the
            // roads merge, heading the same way; one crossing a junction does not, and two cars
            // stopped for each other there would wait for ever.
            const bool sameLane =
                theirs && movePath && theirs->w == movePath->w &&
                (theirs->walkPath == movePath->walkPath ||
                 jl::Dot(other.transform().forward(), f) > kSameWay);
            if (sameLane) {
                CarInView(&other, rigbody, d, startSpeed, moveSpeed, tempStop, distanceToCar);
                const CarAIController* ahead = other.GetComponent<CarAIController>();
                m_needsBody = ahead && d < kHandOverGap && Speed() > ahead->Speed() + kClosing;
            } else {
                m_needsBody = true;
            }
            return;
        }
        if (other.CompareTag("Player")) {
            tempStop = true;
            return;
        }
        if (other.CompareTag("LampuMerah")) {
            if (d < kStopRange)
                tempStop = true;
            else
                moveSpeed = startSpeed * kBendSpeed;
            return;
        }
    }
    if (!moveBrake) moveSpeed = startSpeed;
    tempStop = false;
}

void CarAIController::CarInView(jl::GameObject* go, jl::Rigidbody* rigbody, float distance,
                                float startSpeed, float& moveSpeed, bool& tempStop,
                                float distanceToCar) {
    const CarAIController* other = go ? go->GetComponent<CarAIController>() : nullptr;
    if (!other) return;
    if (distance >= distanceToCar) {
        moveSpeed = other->tempStop ? startSpeed * 0.5f : startSpeed;
        tempStop = false;
        return;
    }
    const CarAIController* self = rigbody ? rigbody->GetComponent<CarAIController>() : nullptr;
    const float theirSpeed = other->Speed();
    const float ourSpeed = self ? self->Speed() : rigbody ? jl::Magnitude(rigbody->velocity()) : 0;
    if (theirSpeed < ourSpeed)
        tempStop = true;
    else if (!other->tempStop)
        tempStop = false;
}

// --- physics step ---

float CarAIController::Speed() const {
    if (m_far) return curMoveSpeed;
    return rigbody ? jl::Magnitude(rigbody->velocity()) : 0;
}

void CarAIController::FixedUpdate() {
    const jl::profile::Scope zone(jl::profile::Zone::Traffic);
    if (StaysFar() != m_far) {
        if (m_far) FarMove(curMoveSpeed * m_unmoved);  // the way it had still to go
        if (!StillDriving()) return;
        SetFar(!m_far);
    }
    if (m_far) {
        FarStep(jl::Time::deltaTime());
        return;
    }
    PlaceInGrid();
    GetPath();
    if (!StillDriving()) return;
    Drive();
    if (moveBrake) moveSpeed = startSpeed * kBendSpeed;
}

void CarAIController::GetPath() {
    if (!movePath) return;
    jl::Transform& t = transform();
    const jl::Vec3 p = t.position();
    const float dist = FlatDistance(p, movePath->finishPos);

    jl::Vec3 steerTarget(movePath->finishPos.x, p.y, movePath->finishPos.z);
    jl::Vec3 ahead;
    if (dist < kLookAheadRange && movePath->LookAhead(ahead)) {
        steerTarget.x = ahead.x;
        steerTarget.z = ahead.z;
    }

    if (isABike && steerTarget != p) {
        const jl::Quat current = t.rotation();
        const jl::Quat q =
            jl::Slerp(current, jl::LookRotation(steerTarget - p), jl::Time::deltaTime() * 4);
        t.SetRotation(jl::Quat(q.w, current.x, q.y, current.z));  // turn about the vertical only
    }

    BendBraking(dist);

    if (dist > movePath->_walkPointThreshold) {
        if (jl::Time::deltaTime() > 0 && isABike && rigbody) {
            const jl::Vec3 v = rigbody->velocity();
            const jl::Vec3 n =
                jl::Normalized({movePath->finishPos.x - p.x, v.y, movePath->finishPos.z - p.z});
            rigbody->SetVelocity({n.x * curMoveSpeed, v.y, n.z * curMoveSpeed});
        }
    } else if (!movePath->Advance()) {
        GiveBack();  // the end of an open lane
    }
}

void CarAIController::BendBraking(float dist) {
    if (dist >= kBendRange) {
        moveBrake = false;
        return;
    }
    if (movePath->nextFinishPos == jl::Vec3(0)) return;
    const jl::Transform& t = transform();
    angleBetweenPoint =
        std::fabs(jl::SignedAngle(movePath->nextFinishPos - t.position(), t.forward(), jl::kUp));
    if (angleBetweenPoint > maxAngleToMoveBreak) moveBrake = true;
}

void CarAIController::Ease(float dt) {
    float v;
    if (tempStop) {
        v = jl::Lerp(curMoveSpeed, 0, 2 * dt);
        if (v < 0.2f) v = 0;
    } else {
        v = jl::Lerp(curMoveSpeed, moveSpeed, dt);
    }
    curMoveSpeed = v;
}

void CarAIController::Drive() {
    Ease(jl::Time::deltaTime());

    CarOverturned();
    if (!StillDriving()) return;

    const jl::Transform& t = transform();
    if (isACar && m_wheels && movePath) {
        const float angle =
            jl::Clamp(AngleSigned(t.forward(), movePath->finishPos - t.position(), t.up()),
                      -kMaxSteer, kMaxSteer);
        for (jl::WheelCollider* wheel : m_wheels->WheelColliders)
            if (wheel && wheel->transform().localPosition().z > 0) wheel->steerAngle = angle;
    }

    if (rigbody) {
        const jl::Vec3 velocity = rigbody->velocity();
        if (jl::Magnitude(velocity) > curMoveSpeed)
            rigbody->SetVelocity(jl::Normalized(velocity) * curMoveSpeed);
    }
}

int CarAIController::GroundedWheels() const {
    int grounded = 0;
    if (m_wheels)
        for (const jl::WheelCollider* wheel : m_wheels->WheelColliders)
            grounded += wheel && wheel->isGrounded();
    return grounded;
}

void CarAIController::CarOverturned() {
    if (!isACar || !m_wheels) return;
    if (GroundedWheels() < 3) {
        upTurnTimer += jl::Time::deltaTime();
        if (upTurnTimer > kOverturnTime) GiveBack();
    } else {
        upTurnTimer = 0;
    }
}

float CarAIController::AngleSigned(jl::Vec3 v1, jl::Vec3 v2, jl::Vec3 n) {
    return std::atan2(jl::Dot(n, jl::Cross(v1, v2)), jl::Dot(v1, v2)) * 57.29578f;
}

// --- out of sight ---

bool CarAIController::Grounded() const {
    return !m_wheels || GroundedWheels() >= (isACar ? 3 : 1);
}

bool CarAIController::StaysFar() {
    const jl::GameObject* pl = farTraffic && rigbody && movePath ? Player() : nullptr;
    if (!pl) return false;
    const float d = jl::Distance(transform().position(), pl->transform().position());
    if (m_far) return d >= kNearDistance && !m_needsBody;
    // A vehicle goes far standing on its wheels, so that it keeps the height it rests at, and
    // only once it has been far for a while (one that just came back goes on in its body).
    if (d <= kFarDistance || m_needsBody || !Grounded()) {
        m_farFor = 0;
        return false;
    }
    m_farFor += jl::Time::deltaTime();
    return m_farFor > kFarDelay && !Crowding();
}

void CarAIController::SetFar(bool far) {
    m_far = far;
    m_farFor = 0;
    m_unmoved = 0;
    // Without a body to push, the drive has nothing to do, and the wheels' poses change only as
    // FarMove rolls them. Both come back with the body.
    if (carMove) carMove->SetEnabled(!far);
    if (m_wheels) m_wheels->SetEnabled(!far);
    jl::Transform& t = transform();
    if (far) {
        // Moved at the speed limit from now on: one the body had not reached yet would be a jump.
        curMoveSpeed = std::min(curMoveSpeed, jl::Magnitude(rigbody->velocity()));
        m_rideHeight = t.position().y - LaneHeight(t.position());
        rigbody->SetKinematic(true);
        return;
    }
    rigbody->SetKinematic(false);
    rigbody->SetVelocity(t.forward() * curMoveSpeed);
    rigbody->SetAngularVelocity(jl::Vec3(0));
}

// The far vehicle's physics step: what the frame step and the physics step do for a simulated
// vehicle, with the lane itself in place of the body and wheels. It senses every kFarEvery-th
// step, and moves then, or every step while a camera sees it, by the time gone since it last
// moved.
void CarAIController::FarStep(float dt) {
    m_unmoved += dt;
    const bool senses = ++m_tick % kFarEvery == 0;
    if (senses) {
        Sense();
        if (!StayInRange()) return;
        m_needsBody = m_needsBody || Crowding();
        if (m_needsBody) return;  // back in its body at the next step
        BendBraking(FlatDistance(transform().position(), movePath->finishPos));
    } else if (!m_look || !m_look->isVisible()) {
        return;
    }
    Ease(m_unmoved);
    if (moveBrake) moveSpeed = startSpeed * kBendSpeed;
    FarMove(curMoveSpeed * m_unmoved);
    m_unmoved = 0;
}

// Along the lane by `distance` (measured on the ground plane), past as many lane points as that
// takes, keeping the ride height; the vehicle faces where it goes.
void CarAIController::FarMove(float distance) {
    constexpr int kMostPoints = 8;  // lane points are metres apart: plenty for one step
    jl::Transform& t = transform();
    jl::Vec3 p = t.position();
    jl::Vec3 heading = t.forward();
    float moved = 0;
    for (int i = 0; i < kMostPoints && distance > 0; ++i) {
        const jl::Vec3 target = movePath->finishPos + jl::Vec3(0, m_rideHeight, 0);
        const float left = FlatDistance(p, target);
        if (left <= movePath->_walkPointThreshold) {
            if (!movePath->Advance()) {
                GiveBack();  // the end of an open lane
                return;
            }
            continue;
        }
        const float travel = std::min(distance, left);
        heading = (target - p) / left;
        p += heading * travel;
        distance -= travel;
        moved += travel;
    }
    t.SetPositionAndRotation(p, jl::LookRotation(jl::Normalized(heading)));
    // Tyres nobody sees need not turn: a wheel's spin only shows, and the body's physics takes
    // the wheels on from whatever angle they hold.
    if (m_wheels && m_look && m_look->isVisible()) m_wheels->Roll(moved);
    PlaceInGrid();
}

void CarAIController::PlaceInGrid() {
    const jl::Vec3 p = transform().position();
    const int cell = CellOf(p.x, p.z);
    if (cell == m_cell) return;
    LeaveGrid();
    m_cell = cell;
    m_nextInCell = g_cells[cell];
    if (m_nextInCell) m_nextInCell->m_prevInCell = this;
    g_cells[cell] = this;
}

void CarAIController::LeaveGrid() {
    if (m_cell < 0) return;
    (m_prevInCell ? m_prevInCell->m_nextInCell : g_cells[m_cell]) = m_nextInCell;
    if (m_nextInCell) m_nextInCell->m_prevInCell = m_prevInCell;
    m_prevInCell = m_nextInCell = nullptr;
    m_cell = -1;
}

// Moving with another car's box within kClearance: the two need their bodies. Cars standing
// close in a queue do not: the first to move off is the one to check.
bool CarAIController::Crowding() const {
    return Speed() > kClosing && CloseToACar();
}

bool CarAIController::CloseToACar() const {
    if (!bc) return false;
    const jl::Transform& t = transform();
    const jl::Vec3 p = t.position();
    // Two boxes of a car's size that touch have their centres within one cell of each other.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz)
            for (const CarAIController* o = g_cells[CellOf(p.x + dx * kCell, p.z + dz * kCell)]; o;
                 o = o->m_nextInCell)
                if (o != this && o->bc && GroundGap(*bc, *o->bc) < kClearance) return true;
    return false;
}

// The height of the lane under p: along the segment from the point before the target to it.
float CarAIController::LaneHeight(jl::Vec3 p) const {
    const jl::Vec3 b = movePath->finishPos;
    jl::Vec3 a;
    if (!movePath->Behind(a)) return b.y;
    const float ax = b.x - a.x, az = b.z - a.z, length2 = ax * ax + az * az;
    if (length2 <= 0) return b.y;
    const float along = jl::Clamp01(((p.x - a.x) * ax + (p.z - a.z) * az) / length2);
    return a.y + along * (b.y - a.y);
}
