// Ray-cast wheels: Bullet finds the ground and integrates the body; the suspension and tyre
// forces are applied here as impulses on the body, before each step.
#include <algorithm>

#include "bullet/physics_world.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace jl {
namespace {

constexpr float kRollingResistance = 0.015f;  // of the wheel's load
constexpr float kMaxCompressionSpeed = 5.0f;  // m/s, caps the damper's kick on landing

// The closest solid surface below a wheel, skipping its own body and trigger volumes.
class WheelRay final : public ExactRayCallback {
public:
    WheelRay(const PhysicsWorld& world, const Rigidbody::Impl& own, const btVector3& from,
             const btVector3& to)
        : ExactRayCallback(from, to), m_world(world), m_own(own) {}

protected:
    bool Candidate(const ObjectRec& rec) const override {
        if (rec.owner() == &m_own || rec.isTrigger()) return false;
        if (rec.body && rec.body->solids.empty()) return false;
        const int layer = rec.body ? rec.body->layer : rec.collider->key.layer;
        return m_world.LayersCollide(m_own.layer, layer);
    }
    Collider* Accept(const ObjectRec& rec, int part) const override { return rec.ColliderAt(part); }

private:
    const PhysicsWorld& m_world;
    const Rigidbody::Impl& m_own;
};

float Sanitized(float& field, bool& warned, const WheelCollider& w) {
    if (IsFinite(field)) return field;
    if (!warned)
        LogWarning("WheelCollider on '{}': refused a non-finite torque or steer angle",
                   w.gameObject().name());
    warned = true;
    field = 0;
    return 0;
}

}  // namespace

namespace {

// One grounded wheel while its body's tyre forces are solved.
struct TyreContact {
    WheelCollider::Impl* wheel;
    float load;  // N
    float radius;
    float motor;
    float brake;
    Vec3 point;  // on the ground
    Vec3 normal;
    Vec3 fwd;
    Vec3 side;
    btVector3 rel;  // force application point, relative to the body's centre of mass
    btRigidBody* ground;
    btVector3 groundRel;
    float denomLong;
    float denomLat;
    float drive = 0;  // impulses this step
    float stop = 0;
    float lat = 0;
    float brakeLimit = 0;
    bool scaled = false;  // the friction circle cut the tyre's forces down
};

Vec3 GroundVelocity(const btRigidBody* ground, const btVector3& rel) {
    return ground ? ToVec(ground->getVelocityInLocalPoint(rel)) : Vec3(0);
}

float Inertia(const WheelCollider& wc, float radius) {
    return std::max(0.05f, 0.5f * wc.mass * radius * radius);
}

// A wheel off the ground: the motor spins it up and the brake slows it.
void SpinInTheAir(WheelCollider::Impl& w, float motor, float brake, float radius, float dt) {
    w.grounded = false;
    w.compression = 0;
    w.hit = {};
    const float inertia = Inertia(*w.self, radius);
    w.omega += motor / inertia * dt;
    const float stop = brake / inertia * dt;
    w.omega = std::abs(w.omega) <= stop ? 0 : w.omega - std::copysign(stop, w.omega);
}

}  // namespace

WheelRaySpan WheelRayOf(const btRigidBody& body, const WheelCollider& wc) {
    const Vec3 up = ToQuat(body.getWorldTransform().getRotation()) * kUp;
    const float reach = std::max(0.0f, wc.suspensionDistance) + std::max(0.01f, wc.radius);
    const Vec3 mount = wc.transform().TransformPoint(wc.center);
    return {ToBt(mount), ToBt(mount - up * reach), reach};
}

namespace {

// Step 1, per wheel: from the ground found below the wheel, pushes the body up with the
// suspension and describes the tyre's contact. False when the wheel is in the air.
bool Suspend(Rigidbody::Impl& owner, WheelCollider::Impl& w, const WheelRaySpan& span,
             const WheelGround& ray, float dt, TyreContact& out) {
    btRigidBody& body = *owner.body;
    const btTransform& com = body.getWorldTransform();
    const btVector3 comPos = com.getOrigin();
    const Quat bodyRot = ToQuat(com.getRotation());
    const Vec3 up = bodyRot * kUp;
    WheelCollider& wc = *w.self;
    const float motor = Sanitized(wc.motorTorque, w.warned, wc);
    const float brake = std::max(0.0f, Sanitized(wc.brakeTorque, w.warned, wc));
    const float steer = Sanitized(wc.steerAngle, w.warned, wc);
    const float radius = std::max(0.01f, wc.radius);
    const float travel = std::max(0.0f, wc.suspensionDistance);
    const float reach = span.reach;
    const Vec3 mount = ToVec(span.from);
    const btVector3& from = span.from;
    if (!ray.collider) {
        SpinInTheAir(w, motor, brake, radius, dt);
        return false;
    }

    // Suspension: spring and damper along the body's up axis. The damper works on how fast the
    // mount approaches the ground now, which stays calm when a wheel lands.
    const float distance = ray.fraction * reach;
    const float compression = std::min(reach - distance, travel);
    const Vec3 point = mount - up * distance;
    btRigidBody* ground = const_cast<btRigidBody*>(btRigidBody::upcast(ray.object));
    const btVector3 groundRel =
        ground ? ToBt(point) - ground->getCenterOfMassPosition() : btVector3(0, 0, 0);
    const Vec3 groundVelocity = GroundVelocity(ground, groundRel);
    const float approach =
        Dot(ToVec(body.getVelocityInLocalPoint(from - comPos)) - groundVelocity, up);
    float load = std::max(0.0f, wc.suspensionSpring * compression +
                                    wc.suspensionDamper * std::clamp(-approach,
                                                                     -kMaxCompressionSpeed,
                                                                     kMaxCompressionSpeed));
    w.compression = compression;
    w.grounded = true;
    body.applyImpulse(ToBt(up * (load * dt)), ToBt(point) - comPos);
    if (reach - distance > travel) {
        // Bottomed out: the bump stop takes whatever still moves the mount to the ground.
        const btVector3 relMount = from - comPos;
        const float v = body.getVelocityInLocalPoint(relMount).dot(ToBt(up));
        if (v < 0) {
            const float j = -v / body.computeImpulseDenominator(from, ToBt(up));
            body.applyImpulse(ToBt(up) * j, relMount);
            load += j / dt;
        }
    }

    // The tyre's frame on the ground.
    Vec3 n = Normalized(ToVec(ray.normal));
    if (SqrMagnitude(n) < 0.5f) n = up;
    const Vec3 heading = bodyRot * (AngleAxis(steer, kUp) * kForward);
    Vec3 fwd = heading - n * Dot(heading, n);
    if (SqrMagnitude(fwd) < 1e-8f) fwd = bodyRot * kForward;
    fwd = Normalized(fwd);
    const Vec3 side = Normalized(Cross(n, fwd));
    const btVector3 app = ToBt(point + up * wc.forceAppPointDistance);
    out = TyreContact{&w,
                      load,
                      radius,
                      motor,
                      brake,
                      point,
                      n,
                      fwd,
                      side,
                      app - comPos,
                      ground,
                      groundRel,
                      body.computeImpulseDenominator(app, ToBt(fwd)),
                      body.computeImpulseDenominator(app, ToBt(side))};
    w.hit.point = point;
    w.hit.normal = n;
    w.hit.force = load;
    w.hit.collider = ray.collider;
    return true;
}

// Steps 2 to 4: the tyre forces of a body's grounded wheels, solved together.
class TyreSolver {
public:
    // Gravity is added by the step that follows: counted in now, so brakes hold on a slope.
    TyreSolver(btRigidBody& body, std::vector<TyreContact>& contacts, Vec3 gravityStep, float dt)
        : m_body(body), m_contacts(contacts), m_gravity(gravityStep), m_dt(dt) {}

    // Step 2: each tyre passes on what drive its grip allows.
    void Drive() {
        for (TyreContact& c : m_contacts) {
            const float limit = std::max(0.0f, c.wheel->self->forwardFriction) * c.load * m_dt;
            c.drive = std::clamp(c.motor / c.radius * m_dt, -limit, limit);
            c.brakeLimit = (c.brake / c.radius + kRollingResistance * c.load) * m_dt;
            Apply(c, c.drive, 0);
        }
    }

    // Lengthways speed of each tyre over the ground (the slip is measured against it).
    void ForwardSpeeds(std::vector<float>& v) const {
        v.resize(m_contacts.size());
        for (size_t i = 0; i < m_contacts.size(); ++i)
            v[i] = Dot(VelocityAt(m_contacts[i]), m_contacts[i].fwd);
    }

    // Step 3: lengthways, brakes and rolling resistance against what the drive left; sideways,
    // remove the slide; both within the friction circle of the tyre's load. A few rounds, so that
    // the wheels' impulses settle against each other (a braked vehicle then stands still on a
    // slope instead of creeping).
    void Grip(int rounds) {
        for (int it = 0; it < rounds; ++it)
            for (TyreContact& c : m_contacts) GripOnce(c);
    }

    // Step 4: the wheel rolls with the ground unless more drive was asked for than the tyre
    // passed on (it spins up), or the brake held while the tyre slid (it locks).
    void SpinWheels(const std::vector<float>& forwardSpeeds) {
        for (size_t i = 0; i < m_contacts.size(); ++i) {
            TyreContact& c = m_contacts[i];
            WheelCollider::Impl& w = *c.wheel;
            const Vec3 v = VelocityAt(c);
            const float groundSpeed = Dot(v, c.fwd);
            const float asked = c.motor / c.radius * m_dt;
            const float passed = c.drive + c.stop;
            constexpr float kTolerance = 1e-4f;
            const bool spinning = std::abs(asked) > kTolerance &&
                                  std::abs(asked - passed) > c.brakeLimit + kTolerance;
            const bool locked = !spinning && c.scaled && c.brake > 0 &&
                                std::abs(c.stop) < c.brakeLimit - kTolerance;
            if (spinning) {
                const float inertia = Inertia(*w.self, c.radius);
                if (!w.spinning) w.omega = groundSpeed / c.radius;
                w.omega += (asked - passed) / m_dt * c.radius / inertia * m_dt;
            } else {
                w.omega = locked ? 0 : groundSpeed / c.radius;
            }
            w.spinning = spinning;
            const float v0 = forwardSpeeds[i];
            w.hit.forwardSlip = (w.omega * c.radius - v0) / std::max(std::abs(v0), 1.0f);
            w.hit.sidewaysSlip = Dot(v, c.side) / std::max(std::abs(groundSpeed), 1.0f);
        }
    }

private:
    Vec3 VelocityAt(const TyreContact& c) const {
        return ToVec(m_body.getVelocityInLocalPoint(c.rel)) -
               GroundVelocity(c.ground, c.groundRel) + m_gravity;
    }

    void Apply(const TyreContact& c, float dLong, float dLat) {
        const btVector3 impulse = ToBt(c.fwd * dLong + c.side * dLat);
        m_body.applyImpulse(impulse, c.rel);
        if (c.ground && !c.ground->isStaticOrKinematicObject()) {
            c.ground->applyImpulse(-impulse, c.groundRel);
            c.ground->activate(true);
        }
    }

    void GripOnce(TyreContact& c) {
        const WheelCollider& wc = *c.wheel->self;
        const Vec3 v = VelocityAt(c);
        float stop = std::clamp(c.stop - Dot(v, c.fwd) / c.denomLong, -c.brakeLimit, c.brakeLimit);
        float lat = c.lat - Dot(v, c.side) / c.denomLat;
        const float maxLong = std::max(0.0f, wc.forwardFriction) * c.load * m_dt;
        const float maxLat = std::max(0.0f, wc.sidewaysFriction) * c.load * m_dt;
        const float nl = maxLong > 0 ? (c.drive + stop) / maxLong : 0;
        const float ns = maxLat > 0 ? lat / maxLat : 0;
        const float used = nl * nl + ns * ns;
        if (maxLong <= 0) stop = -c.drive;
        if (maxLat <= 0) lat = 0;
        if (used > 1) {
            const float scale = 1 / std::sqrt(used);
            stop = (c.drive + stop) * scale - c.drive;
            lat *= scale;
        }
        c.scaled = used > 1.0001f;
        Apply(c, stop - c.stop, lat - c.lat);
        c.stop = stop;
        c.lat = lat;
    }

    btRigidBody& m_body;
    std::vector<TyreContact>& m_contacts;
    Vec3 m_gravity;
    float m_dt;
};

}  // namespace

void PhysicsWorld::FindWheelGround(Rigidbody::Impl& owner, const WheelRaySpan* spans, int count,
                                   WheelGround* out, WheelRays::Path path) {
    using enum WheelRays::Path;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < count; ++i)
        for (const btVector3& p : {spans[i].from, spans[i].to}) {
            lo.setMin(p);
            hi.setMax(p);
        }
    if (path == Cached) KeepStaticTriangles(owner.ground, lo, hi);
    if (path != World) Gather(lo, hi);
    for (int i = 0; i < count; ++i) {
        WheelRay ray(*this, owner, spans[i].from, spans[i].to);
        if (path == World)
            m_world->rayTest(spans[i].from, spans[i].to, ray);
        else
            CastAmongGathered(spans[i].from, spans[i].to, ray,
                              path == Cached ? &owner.ground : nullptr);
        out[i] = ray.hasHit() ? WheelGround{ray.m_closestHitFraction, ray.normal, ray.collider,
                                            ray.m_collisionObject}
                              : WheelGround{};
    }
}

// Per body: first every wheel's suspension, then the tyre forces of all wheels together, then
// the wheels' spin. The lists are kept from step to step for their capacity.
void PhysicsWorld::SimulateWheels(Rigidbody::Impl& owner, float dt) {
    static std::vector<WheelRaySpan> spans;
    static std::vector<WheelGround> grounds;
    static std::vector<TyreContact> contacts;
    static std::vector<float> forwardSpeeds;
    spans.clear();
    contacts.clear();
    for (const WheelCollider::Impl* w : owner.wheels)
        spans.push_back(WheelRayOf(*owner.body, *w->self));
    grounds.resize(spans.size());
    FindWheelGround(owner, spans.data(), static_cast<int>(spans.size()), grounds.data());
    for (size_t i = 0; i < owner.wheels.size(); ++i) {
        TyreContact c{};
        if (Suspend(owner, *owner.wheels[i], spans[i], grounds[i], dt, c)) contacts.push_back(c);
    }
    TyreSolver tyres(*owner.body, contacts, owner.gravity ? m_gravity * dt : Vec3(0), dt);
    tyres.Drive();
    tyres.ForwardSpeeds(forwardSpeeds);
    tyres.Grip(4);
    tyres.SpinWheels(forwardSpeeds);
    for (WheelCollider::Impl* w : owner.wheels)
        w->spin = std::fmod(w->spin + w->omega * dt * kRad2Deg, 360.0f);
}

// --- component ---

WheelCollider::~WheelCollider() {
    if (m_impl)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this);
}

void WheelCollider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void WheelCollider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this);
}

bool WheelCollider::isGrounded() const {
    return m_impl && m_impl->grounded;
}

float WheelCollider::rpm() const {
    return m_impl ? m_impl->omega * 60.0f / (2 * kPi) : 0;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    Quat bodyRot = t.rotation();
    if (m_impl && m_impl->body) bodyRot = m_impl->body->self->transform().rotation();
    const float compression = m_impl ? m_impl->compression : 0;
    position = t.TransformPoint(center) - (bodyRot * kUp) * (suspensionDistance - compression);
    const float spin = m_impl ? m_impl->spin : 0;
    rotation = t.rotation() * AngleAxis(steerAngle, kUp) * AngleAxis(spin, kRight);
}

void WheelCollider::Roll(float distance) {
    if (m_impl)
        m_impl->spin =
            std::fmod(m_impl->spin + distance / std::max(0.01f, radius) * kRad2Deg, 360.0f);
}

bool WheelCollider::GetGroundHit(Hit& hit) const {
    if (!isGrounded()) return false;
    hit = m_impl->hit;
    return true;
}

void WheelCollider::Reflect(TypeBuilder<WheelCollider>& b) {
    b.Field("radius", &WheelCollider::radius, Above(0))
        .Field("mass", &WheelCollider::mass, Above(0));
    b.Field("suspensionDistance", &WheelCollider::suspensionDistance, AtLeast(0));
    b.Field("suspensionSpring", &WheelCollider::suspensionSpring);
    b.Field("suspensionDamper", &WheelCollider::suspensionDamper);
    b.Field("forwardFriction", &WheelCollider::forwardFriction);
    b.Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
    b.Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance);
    b.Field("center", &WheelCollider::center).Field("steerAngle", &WheelCollider::steerAngle);
    b.Field("motorTorque", &WheelCollider::motorTorque);
    b.Field("brakeTorque", &WheelCollider::brakeTorque);
}
JL_REGISTER(WheelCollider)

}  // namespace jl
