#include "traffic/car_ai_controller.h"

#include <cmath>

#include "platform/physics.h"
#include "platform/profile.h"
#include "platform/reflect.h"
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

// --- frame step ---

void CarAIController::Update() {
    const jl::profile::Scope zone(jl::profile::Zone::Traffic);
    const jl::Transform& t = transform();
    const jl::Vec3 p = t.position();
    const jl::Vec3 f = t.forward();
    const float length = bc ? bc->size.z : 0;
    // Just past the front of the body, a metre up: where the rays start.
    fwdVector =
        LRVector = {p.x + f.x * length * 0.5f + 0.1f, p.y + 1, p.z + f.z * length * 0.5f + 0.1f};

    PushRay();
    if (carMove && isACar) carMove->Move(curMoveSpeed, 0, 0, 0);

    if (jl::GameObject* pl = Player();
        pl && jl::Distance(p, pl->transform().position()) > kRecycleDistance) {
        GiveBack();
        if (!StillDriving()) return;  // back in the pool: nothing left to check
    }

    if (!movePath) return;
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

void CarAIController::PushRay() {
    const jl::Vec3 f = transform().forward();
    const jl::Vec3 r = transform().right();
    const jl::Vec3 origins[3] = {fwdVector, LRVector - r, LRVector + r};
    jl::RaycastHit hit;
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
        if (other.CompareTag("Car") && !oncoming) {
            const MovePath* theirs = other.GetComponent<MovePath>();
            // A car of another road with the same lane number shares this lane only where the
            // roads merge, heading the same way; one crossing a junction does not, and two cars
            // stopped for each other there would wait for ever.
            const bool sameLane =
                theirs && movePath && theirs->w == movePath->w &&
                (theirs->walkPath == movePath->walkPath ||
                 jl::Dot(other.transform().forward(), f) > kSameWay);
            if (sameLane)
                CarInView(&other, rigbody, d, startSpeed, moveSpeed, tempStop, distanceToCar);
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
    const float theirSpeed = other->rigbody ? jl::Magnitude(other->rigbody->velocity()) : 0;
    const float ourSpeed = rigbody ? jl::Magnitude(rigbody->velocity()) : 0;
    if (theirSpeed < ourSpeed)
        tempStop = true;
    else if (!other->tempStop)
        tempStop = false;
}

// --- physics step ---

void CarAIController::FixedUpdate() {
    const jl::profile::Scope zone(jl::profile::Zone::Traffic);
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

    if (dist < kBendRange) {
        if (movePath->nextFinishPos != jl::Vec3(0)) {
            angleBetweenPoint =
                std::fabs(jl::SignedAngle(movePath->nextFinishPos - p, t.forward(), jl::kUp));
            if (angleBetweenPoint > maxAngleToMoveBreak) moveBrake = true;
        }
    } else {
        moveBrake = false;
    }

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

void CarAIController::Drive() {
    const float dt = jl::Time::deltaTime();
    float v;
    if (tempStop) {
        v = jl::Lerp(curMoveSpeed, 0, 2 * dt);
        if (v < 0.2f) v = 0;
    } else {
        v = jl::Lerp(curMoveSpeed, moveSpeed, dt);
    }
    curMoveSpeed = v;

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

void CarAIController::CarOverturned() {
    if (!isACar || !m_wheels) return;
    int grounded = 0;
    for (const jl::WheelCollider* wheel : m_wheels->WheelColliders)
        grounded += wheel && wheel->isGrounded();
    if (grounded < 3) {
        upTurnTimer += jl::Time::deltaTime();
        if (upTurnTimer > kOverturnTime) GiveBack();
    } else {
        upTurnTimer = 0;
    }
}

float CarAIController::AngleSigned(jl::Vec3 v1, jl::Vec3 v2, jl::Vec3 n) {
    return std::atan2(jl::Dot(n, jl::Cross(v1, v2)), jl::Dot(v1, v2)) * 57.29578f;
}
