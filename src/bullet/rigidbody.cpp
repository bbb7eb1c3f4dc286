// The Rigidbody component on a btRigidBody. Calls on a body that is not enabled do nothing
// (queries read zero).
#include "bullet/physics_world.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace jl {
namespace {

// True means the value was refused and the caller must return. Setters ask before touching a field
// or the body, so a refused call changes nothing; a NaN let through would spread into position and
// velocity at the next step.
bool Refuse(const Rigidbody& r, const char* what, Vec3 v) {
    if (IsFinite(v)) return false;
    LogWarning("Rigidbody '{}': refused a non-finite {} ({}, {}, {})", r.gameObject().name(), what,
               v.x, v.y, v.z);
    return true;
}

// Reads Bullet's state as it stands, without a sync; null when there is no Impl.
btRigidBody* BodyOf(const Rigidbody& r) {
    return r.impl() ? r.impl()->body.get() : nullptr;
}

// Bullet's view of the body is brought up to date first, so calls right after creation or a
// field change act on what the fields say.
btRigidBody* Synced(const Rigidbody& r) {
    if (!r.impl()) return nullptr;
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->SyncIfChanged();
        w->ApplyBody(*r.impl());
    }
    return r.impl() ? r.impl()->body.get() : nullptr;
}

// Bullet keeps only the inverse tensor, so it is inverted back. With an inverse of 0.5 on each
// axis and v = (0, 3, 0), the result is (0, 6, 0), which Bullet scales by 0.5 back to 3.
btVector3 Inertia(const btRigidBody& b, const btVector3& v) {
    // World inertia tensor times v, for velocity-change and acceleration torques.
    const btMatrix3x3& inv = b.getInvInertiaTensorWorld();
    // A body that cannot turn about some axis has a singular inverse. Returning zero avoids
    // dividing by that determinant, and the torque then has no effect on any axis.
    if (inv.determinant() == 0) return btVector3(0, 0, 0);
    return inv.inverse() * v;
}

}  // namespace

Rigidbody::~Rigidbody() {
    if (m_impl)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this, false);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this, true);
}

Vec3 Rigidbody::velocity() const {
    const btRigidBody* b = BodyOf(*this);
    return b ? ToVec(b->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::SetVelocity(Vec3 v) {
    if (Refuse(*this, "velocity", v)) return;
    if (btRigidBody* b = Synced(*this); b && !isKinematic) {
        b->setLinearVelocity(ToBt(v));
        // Setting a velocity does not wake a sleeping body, and Bullet does not move one that
        // sleeps.
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    const btRigidBody* b = BodyOf(*this);
    return b ? ToVec(b->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (Refuse(*this, "angular velocity", w)) return;
    if (btRigidBody* b = Synced(*this); b && !isKinematic) {
        b->setAngularVelocity(ToBt(freezeRotation ? Vec3(0) : w));
        b->activate(true);
    }
}

// The field is written before the sync, which carries it to the body. Without an Impl only the
// field changes.
void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    Synced(*this);
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    if (Refuse(*this, "centre of mass", local)) return;
    centerOfMass = local;
    if (!m_impl) return;
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->SyncIfChanged();
        // Compared after the sync, so a centre the Impl already has costs no rebuild.
        if (m_impl->com != local) w->RebuildCompound(*m_impl);
    }
}

void Rigidbody::SetMass(float m) {
    // NaN compares false with everything, so the range test alone would let it pass. Zero is
    // refused too, since Bullet treats zero mass as static.
    if (!IsFinite(m) || m <= 0) {
        LogWarning("Rigidbody '{}': refused mass {}", gameObject().name(), m);
        return;
    }
    mass = m;
    Synced(*this);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (const btRigidBody* b = BodyOf(*this)) return ToVec(b->getCenterOfMassPosition());
    // Without a body the centre comes from the fields: position (0, 2, 0), no rotation and centre
    // (0, -0.5, 0) give (0, 1.5, 0).
    return transform().position() + transform().rotation() * centerOfMass;
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    if (Refuse(*this, "force", f)) return;
    btRigidBody* b = Synced(*this);
    if (!b || isKinematic) return;
    // Forces pile up until the next step integrates them, while impulses change the velocity at
    // once. Multiplying by mass cancels Bullet's division: at mass 4, a VelocityChange of 3
    // becomes an impulse of 12, and 12 / 4 adds 3.
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(ToBt(f));
            break;
        case ForceMode::Acceleration:
            b->applyCentralForce(ToBt(f * mass));
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(ToBt(f));
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(ToBt(f * mass));
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) {
    AddForce(transform().TransformDirection(f), mode);
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    if (Refuse(*this, "torque", t)) return;
    btRigidBody* b = Synced(*this);
    if (!b || isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(ToBt(t));
            break;
        case ForceMode::Acceleration:
            // Resistance to turning depends on the axis, so the tensor takes the place that mass
            // has in AddForce.
            b->applyTorque(Inertia(*b, ToBt(t)));
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(ToBt(t));
            break;
        case ForceMode::VelocityChange:
            b->applyTorqueImpulse(Inertia(*b, ToBt(t)));
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(Vec3 t, ForceMode mode) {
    AddTorque(transform().TransformDirection(t), mode);
}

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    if (Refuse(*this, "force", f) || Refuse(*this, "force position", p)) return;
    btRigidBody* b = Synced(*this);
    if (!b || isKinematic) return;
    // Bullet expects the arm from the centre of mass in world axes. An arm of (1, 0, 0) and a
    // force of (0, 2, 0) also give a torque of (0, 0, 2).
    const btVector3 rel = ToBt(p) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(ToBt(f), rel);
            break;
        case ForceMode::Acceleration:
            b->applyForce(ToBt(f * mass), rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(ToBt(f), rel);
            break;
        case ForceMode::VelocityChange:
            b->applyImpulse(ToBt(f * mass), rel);
            break;
    }
    b->activate(true);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
    const btRigidBody* b = BodyOf(*this);
    if (!b || !IsFinite(p)) return Vec3(0);
    // Linear velocity plus spin cross arm: spin (0, 2, 0) at arm (1, 0, 0) adds (0, 0, -2).
    return ToVec(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
}

void Rigidbody::MovePosition(Vec3 p) {
    if (Refuse(*this, "position", p) || !m_impl) return;
    // Only a target is stored here. MoveRotation shares the flag, so the first of the two calls
    // fills the other half from the current pose, and a later one keeps what was already asked
    // for. The test must come before the flag is set.
    if (!m_impl->hasMove) m_impl->moveRot = transform().rotation();
    m_impl->hasMove = true;
    m_impl->movePos = p;
}

void Rigidbody::MoveRotation(Quat r) {
    if (!IsFinite(r)) {
        LogWarning("Rigidbody '{}': refused a non-finite rotation", gameObject().name());
        return;
    }
    if (!m_impl) return;
    if (!m_impl->hasMove) m_impl->movePos = transform().position();
    m_impl->hasMove = true;
    // A target rotation must have unit length; glm turns a zero quaternion into identity.
    m_impl->moveRot = glm::normalize(r);
}

void Rigidbody::Sleep() {
    if (btRigidBody* b = BodyOf(*this); b && !isKinematic && m_impl->wheels.empty()) {
        // Velocities are cleared first, so a later wake-up does not resume the old motion. Bodies
        // with wheels are left awake.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = BodyOf(*this)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* b = BodyOf(*this);
    // A body that Bullet has only marked as wanting to sleep still counts as awake.
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& b) {
    // The limit on mass matches the one SetMass enforces.
    b.Field("mass", &Rigidbody::mass, Above(0)).Field("drag", &Rigidbody::drag, AtLeast(0));
    b.Field("angularDrag", &Rigidbody::angularDrag, AtLeast(0)).Field("useGravity", &Rigidbody::useGravity);
    b.Field("isKinematic", &Rigidbody::isKinematic);
    b.Field("freezeRotation", &Rigidbody::freezeRotation);
    b.Field("centerOfMass", &Rigidbody::centerOfMass);
}
JL_REGISTER(Rigidbody)

}  // namespace jl
