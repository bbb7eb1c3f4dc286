/*
 * Keeps a Bullet world in step with the scene's bodies, colliders and wheels, and writes simulated
 * poses back to their transforms. A new collider or wheel only gets a record, while a new body
 * enters the world at once. A sync at the start of a step compares component fields and transform
 * versions with those last applied, finds the owning bodies and rebuilds what differs, guided by
 * flags on the records. Hooks, wheels and the solver then run in that order. The write-back notes
 * the versions it leaves behind, so the next sync does not take simulated motion for a teleport.
 */
#include "bullet/physics_world.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"

namespace jl {
namespace {

// The newest world. The constructor keeps the one before it in m_previous and the destructor puts
// it back, so worlds nest like a stack.
PhysicsWorld* g_current = nullptr;

const SystemRegistration kRegistration(SystemSlot::Physics, [](const EngineOptions&) {
    return std::make_unique<PhysicsWorld>();
});

// Replaces Bullet's own group and mask test, so ShouldPair must also refuse what that test would
// have, such as two static objects. A changed answer does not drop a pair that is already cached:
// whoever changes a rule must remove the pair or take the objects out and put them in again.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& w) : m_world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const ObjectRec*>(
            static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        const auto* b = static_cast<const ObjectRec*>(
            static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        // An object without a record has no layer or owner to judge by, so it may pair with
        // anything.
        if (!a || !b) return true;
        return m_world.ShouldPair(*a, *b);
    }

private:
    const PhysicsWorld& m_world;
};

// Counts ancestors: 0 for a root, 2 for a grandchild. WriteBack uses it to write parents before
// children.
int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

bool FiniteTransform(const btTransform& t) {
    return IsFinite(ToVec(t.getOrigin())) && IsFinite(ToQuat(t.getRotation()));
}

}  // namespace

// --- records ---

Collider* ObjectRec::ColliderAt(int childIndex) const {
    // An object with a single collider ignores the index, which for a mesh names something other
    // than a child. For a body the index is a place in the compound, and RebuildCompound adds
    // children in the order of solids, so the same index finds the collider. An index outside the
    // list falls back to the first: with 3 solids, both -1 and 7 give solids[0].
    if (collider) return collider->self;
    if (!body || body->solids.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(body->solids.size())) childIndex = 0;
    return body->solids[childIndex]->self;
}

// Null for a static collider, so two static colliders compare as having the same owner and
// ShouldPair refuses them. A trigger riding on a body gives that body, which keeps it from
// touching the body's own solids.
Rigidbody::Impl* ObjectRec::owner() const {
    return body ? body : collider->body;
}

// A body's own object is no trigger, because Attach gives trigger colliders a separate object and
// leaves them out of the compound.
bool ObjectRec::isTrigger() const {
    return collider && collider->key.trigger;
}

// Bullet puts a body's origin at its centre of mass, the engine at the object's own origin. With
// the object at (0, 1, 0), unrotated, and com (0, -0.5, 0), the Bullet origin is (0, 0.5, 0).
// WritePose does the reverse.
btTransform Rigidbody::Impl::ComTransform(Vec3 objectPos, Quat objectRot) const {
    return btTransform(ToBt(objectRot), ToBt(objectPos + objectRot * com));
}

// --- the system ---

PhysicsWorld::PhysicsWorld() {
    // Each part takes raw pointers to the ones made before it, so this order matters and the parts
    // must outlive the world.
    m_config = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(),
                                                        m_solver.get(), m_config.get());
    m_world->setGravity(ToBt(m_gravity));
    // Static colliders move only when their transforms do; their bounds are refreshed then.
    m_world->setForceUpdateAllAabbs(false);
    m_filter = std::make_unique<PairFilter>(*this);
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    // One word of 32 bits per layer, all set: at first every layer collides with every other.
    std::fill(std::begin(m_layerCollides), std::end(m_layerCollides), ~0u);
    m_previous = g_current;
    g_current = this;
}

PhysicsWorld::~PhysicsWorld() {
    // Objects leave while the world and its dispatcher still exist. The components may outlive
    // this system, so their pointers to the records are cleared before the records go.
    for (auto& c : m_colliders) {
        if (c->object && c->object->getBroadphaseHandle())
            m_world->removeCollisionObject(c->object.get());
        c->self->m_impl = nullptr;
    }
    for (auto& b : m_bodies) {
        if (b->body->getBroadphaseHandle()) m_world->removeRigidBody(b->body.get());
        b->self->m_impl = nullptr;
    }
    for (auto& w : m_wheels) w->self->m_impl = nullptr;
    // The world goes before the dispatcher, broadphase and solver it points to, whatever the order
    // of the members.
    m_world.reset();
    if (g_current == this) g_current = m_previous;
}

PhysicsWorld* PhysicsWorld::Current() {
    return g_current;
}

void PhysicsWorld::Run(Phase phase) {
    if (phase != Phase::Start) return;
    // Indexed and copied because a hook may add another: the list can then move in memory, which
    // would invalidate an iterator or destroy the function being run. The size is read anew each
    // time, so a hook added here runs in this same pass.
    for (size_t i = 0; i < m_hooks.size(); ++i) {
        if (!m_hooks[i].owner || !m_hooks[i].frameStart) continue;
        const auto frameStart = m_hooks[i].frameStart;
        frameStart();
    }
}

// Contacts are read from the manifolds that the simulation leaves, so the Triggers phase has to
// come after Simulate for its reports to match this step.
void PhysicsWorld::RunStep(StepPhase phase) {
    if (phase == StepPhase::Simulate) Step(Time::fixedDeltaTime());
    if (phase == StepPhase::Triggers) ScanContacts();
}

// An owner has one live hook. Adding again disables the old one and puts the new one at the end of
// the order.
void PhysicsWorld::AddStepHook(PhysicsStepHook hook) {
    RemoveStepHook(hook.owner);
    m_hooks.push_back(std::move(hook));
}

void PhysicsWorld::RemoveStepHook(const Component* owner) {
    for (auto& s : m_hooks)
        if (s.owner == owner) s.owner = nullptr;  // compacted after the loop that may be running
}

// A refused value leaves both the stored gravity and the world's as they were.
void PhysicsWorld::SetGravity(Vec3 g) {
    if (!IsFinite(g)) {
        LogWarning("Physics: refused a non-finite gravity");
        return;
    }
    m_gravity = g;
    m_world->setGravity(ToBt(g));
    // Bullet's world call passes over sleeping bodies, so the bodies are set one by one as well.
    // Those with gravity off and kinematic ones keep zero.
    for (auto& b : m_bodies)
        if (b->gravity && !b->kinematic) b->body->setGravity(ToBt(g));
}

// --- adding and removing ---

namespace {

// Records of removed components wait for the next one added (a pooled car comes back soon):
// taking one allocates nothing. A record made new gives the spares room for every record there
// is, so that retiring one never grows them either.
template <class T>
std::unique_ptr<T> TakeSpare(std::vector<std::unique_ptr<T>>& spares,
                             const std::vector<std::unique_ptr<T>>& live) {
    if (spares.empty()) {
        // The record being made is not in live yet, so the room must exceed live.size(). With 4
        // live records and room for 4, it grows to 9.
        if (spares.capacity() <= live.size()) spares.reserve(2 * live.size() + 1);
        return std::make_unique<T>();
    }
    std::unique_ptr<T> r = std::move(spares.back());
    spares.pop_back();
    return r;
}

// A recycled body's triangle caches keep their room for the next body, emptied and never taken.
void KeepRoom(StaticTriangles& to, StaticTriangles& from) {
    // Swapping hands over the buffers, and clearing drops the elements but not the capacity. Other
    // fields of the new cache keep their fresh values.
    to.groups.swap(from.groups);
    to.triangles.swap(from.triangles);
    to.groups.clear();
    to.triangles.clear();
}

// Moves the record out of the live list into the spares.
template <class T>
void Retire(std::vector<std::unique_ptr<T>>& live, std::vector<std::unique_ptr<T>>& spares,
            const T* record) {
    // The record itself does not move, only the pointer that owns it, so its address stays the
    // same. Erasing in place keeps the order of the live list. The record's contents stay until
    // the next Add resets them.
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i].get() != record) continue;
        spares.push_back(std::move(live[i]));
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

}  // namespace

void PhysicsWorld::Add(Collider& c) {
    std::unique_ptr<Collider::Impl> impl = TakeSpare(m_spareColliders, m_colliders);
    *impl = Collider::Impl{};
    impl->self = &c;
    const TypeInfo* kinds[] = {&BoxCollider::StaticType(), &SphereCollider::StaticType(),
                               &CapsuleCollider::StaticType(), &PlaneCollider::StaticType(),
                               &MeshCollider::StaticType()};
    // The index becomes the kind that SyncCollider switches on: 0 box, 1 sphere, 2 capsule, 3
    // plane, 4 mesh. Reordering the table would break that switch.
    for (int k = 0; k < 5; ++k)
        if (c.type().IsA(*kinds[k])) impl->kind = k;
    impl->rec.collider = impl.get();
    c.m_impl = impl.get();
    m_colliders.push_back(std::move(impl));
    m_structureChanged = true;
}

// With report set, ReportLost finds the contacts that went away and sends their exits. Without it
// the lists are rebuilt quietly, so the next scan has no exit to find for this collider. The
// record is retired last, since Detach still works on it.
void PhysicsWorld::Remove(Collider& c, bool report) {
    Collider::Impl* impl = c.m_impl;
    if (!impl) return;
    Detach(*impl);
    c.m_impl = nullptr;
    // ContactsOf follows the collider pointers in the pairs, so those naming this collider must go
    // before the lists are rebuilt.
    std::erase_if(m_pairs, [&](const Pair& p) { return p.a == &c || p.b == &c; });
    if (report) {
        ReportLost();
    } else {
        ContactsOf(m_pairs, m_contacts);
        std::erase_if(m_pendingExits, [&](const Contact& x) { return x.other == &c; });
    }
    Retire(m_colliders, m_spareColliders, impl);
}

void PhysicsWorld::Add(Rigidbody& r) {
    const bool made = m_spareBodies.empty();
    std::unique_ptr<Rigidbody::Impl> impl = TakeSpare(m_spareBodies, m_bodies);
    // A pool makes its cars and stores them in one frame, before their wheels find the body: a
    // record made for a wheeled body takes its wheels' room now, when the pool fills.
    if (made && r.GetComponentInChildren<WheelCollider>(true)) {
        impl->wheels.reserve(4);
        ReserveStaticTriangles(impl->ground);
        ReserveStaticTriangles(impl->sensing);
    }
    {
        Rigidbody::Impl fresh;  // the old lists' room is kept
        fresh.solids.swap(impl->solids);
        fresh.triggers.swap(impl->triggers);
        fresh.wheels.swap(impl->wheels);
        fresh.solids.clear();
        fresh.triggers.clear();
        fresh.wheels.clear();
        KeepRoom(fresh.ground, impl->ground);
        KeepRoom(fresh.sensing, impl->sensing);
        *impl = std::move(fresh);
    }
    Rigidbody::Impl& b = *impl;
    b.self = &r;
    b.rec.body = &b;
    b.compound = std::make_unique<btCompoundShape>(true, 4);
    // Mass and inertia are placeholders until ApplyBody sets them. There is no motion state: poses
    // go in and out through the world transform, by hand.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get(), btVector3(1, 1, 1));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.rec);
    b.body->setSleepingThresholds(0.1f, 0.1f);
    // ApplyBody refuses masses of zero or less, so -1 differs from whatever mass it accepts and
    // counts as a mass change. That forces gravity, rotation lock and mass to be set even where
    // the fields hold defaults.
    b.mass = -1;  // everything is applied below
    // Must be copied before ApplyBody: a difference there would mark the shape dirty, and
    // ApplyBody would return before setting the mass.
    b.com = r.centerOfMass;
    b.shapeDirty = false;  // no colliders yet; they join at the next sync
    r.m_impl = &b;
    ApplyBody(b);
    Transform& t = r.transform();
    const btTransform pose = b.ComTransform(t.position(), t.rotation());
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.seenVersion = t.version();
    AddObject(*b.body, true);
    // ApplyBody may have asked for this because of the layer or kinematic state, but the body has
    // just gone in with both in place.
    b.reAdd = false;
    m_bodies.push_back(std::move(impl));
    m_structureChanged = true;
    // Colliders and wheels at or below this transform may now belong to this body, so the next
    // sync searches for owners again.
    m_ownersChanged = true;
}

void PhysicsWorld::Remove(Rigidbody& r, bool report) {
    Rigidbody::Impl* impl = r.m_impl;
    if (!impl) return;
    // Every collider that points at this body lets go, including one whose shape could not be
    // built (it is attached without being listed among the body's shapes).
    std::vector<Collider*>& affected = m_affected;
    affected.clear();
    for (auto& c : m_colliders) {
        if (c->body != impl) continue;
        affected.push_back(c->self);
        Detach(*c);
        // The next sync looks for an owner again: a body further up, or none, in which case the
        // collider becomes static.
        c->resolved = false;
    }
    for (WheelCollider::Impl* w : impl->wheels) {
        w->body = nullptr;
        w->resolved = false;
    }
    RemoveObject(*impl->body, true);
    // From here BodyAbove passes over this component, so nothing attaches to it again, and the
    // exit reports below run with the body already gone.
    r.m_impl = nullptr;
    std::erase_if(m_pairs, [&](const Pair& p) {
        return std::find(affected.begin(), affected.end(), p.a) != affected.end() ||
               std::find(affected.begin(), affected.end(), p.b) != affected.end();
    });
    if (report)
        ReportLost();
    else
        ContactsOf(m_pairs, m_contacts);
    Retire(m_bodies, m_spareBodies, impl);
    m_structureChanged = true;
    m_ownersChanged = true;
}

void PhysicsWorld::Add(WheelCollider& w) {
    std::unique_ptr<WheelCollider::Impl> impl = TakeSpare(m_spareWheels, m_wheels);
    *impl = WheelCollider::Impl{};
    impl->self = &w;
    w.m_impl = impl.get();
    m_wheels.push_back(std::move(impl));
    m_structureChanged = true;
}

void PhysicsWorld::Remove(WheelCollider& w) {
    WheelCollider::Impl* impl = w.m_impl;
    if (!impl) return;
    if (impl->body) {
        std::erase(impl->body->wheels, impl);
        // The sync keeps wheeled bodies from sleeping. With the last wheel gone the body may sleep
        // again, and only the forced call can leave DISABLE_DEACTIVATION. Kinematic bodies stay as
        // they are.
        if (impl->body->wheels.empty() && !impl->body->kinematic)
            impl->body->body->forceActivationState(ACTIVE_TAG);
    }
    w.m_impl = nullptr;
    Retire(m_wheels, m_spareWheels, impl);
}

void PhysicsWorld::AddObject(btCollisionObject& o, bool rigid) {
    // The broadphase handle tells whether an object is in the world, so adding twice, or removing
    // one that is out, does nothing.
    if (o.getBroadphaseHandle()) return;
    NoteStaticMesh(o, rigid);
    if (rigid)
        m_world->addRigidBody(static_cast<btRigidBody*>(&o));
    else
        m_world->addCollisionObject(&o);
}

void PhysicsWorld::RemoveObject(btCollisionObject& o, bool rigid) {
    if (!o.getBroadphaseHandle()) return;
    NoteStaticMesh(o, rigid);
    if (rigid)
        m_world->removeRigidBody(static_cast<btRigidBody*>(&o));
    else
        m_world->removeCollisionObject(&o);
}

// Going out drops the body's pairs and contact points. Going in makes the broadphase find its
// overlaps anew and ask the filter about each. Zero gravity is set again afterwards, because
// adding a body can give it the world's gravity.
void PhysicsWorld::ReAdd(Rigidbody::Impl& b) {
    if (!b.body->getBroadphaseHandle()) return;
    RemoveObject(*b.body, true);
    AddObject(*b.body, true);
    if (!b.gravity || b.kinematic) b.body->setGravity(btVector3(0, 0, 0));
}

// A solid collider on a body has no object of its own, so the body's is returned, which its other
// solids share. Null means the collider has no shape in the world yet.
btCollisionObject* PhysicsWorld::ObjectOf(const Collider::Impl& c) const {
    if (c.object) return c.object.get();
    if (c.isSolidChild()) return c.body->body.get();
    return nullptr;
}

// --- attaching colliders to bodies ---

namespace {
// The nearest rigid body in the physics world at or above a transform.
Rigidbody::Impl* BodyAbove(const Transform& from) {
    // Starts at the transform itself. A Rigidbody without a record is passed over and the search
    // goes on upward; null at the root means static.
    for (const Transform* t = &from; t; t = t->parent())
        for (const auto& comp : t->gameObject().components())
            if (const auto* r = ComponentCast<Rigidbody>(comp.get()); r && r->impl())
                return r->impl();
    return nullptr;
}
}  // namespace

Rigidbody::Impl* PhysicsWorld::FindOwner(const Collider& c) const {
    return BodyAbove(c.transform());
}

Rigidbody::Impl* PhysicsWorld::FindOwner(const WheelCollider& w) const {
    return BodyAbove(w.transform());
}

void PhysicsWorld::Detach(Collider::Impl& c) {
    if (c.body) {
        // Only losing a solid changes the compound. Triggers are not part of it, so removing one
        // costs no rebuild.
        if (std::erase(c.body->solids, &c)) c.body->shapeDirty = true;
        std::erase(c.body->triggers, &c);
    }
    if (c.object) {
        RemoveObject(*c.object, false);
        c.object.reset();
    }
    c.body = nullptr;
}

// A solid with an owner joins the body's compound, built later in the sync. A trigger with an
// owner gets its own kinematic object, and a collider without one a static object. A collider
// without a shape remembers its owner but enters no list.
void PhysicsWorld::Attach(Collider::Impl& c, Rigidbody::Impl* owner) {
    c.body = owner;
    if (!c.shape) return;
    if (owner && !c.key.trigger) {
        owner->solids.push_back(&c);
        owner->shapeDirty = true;
        return;
    }
    c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setUserPointer(&c.rec);
    o.setFriction(c.key.friction);
    o.setRestitution(c.key.bounciness);
    int flags = c.key.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (owner) {
        // A trigger volume riding on a body: placed from its transform every step.
        o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        o.forceActivationState(DISABLE_DEACTIVATION);
        owner->triggers.push_back(&c);
    } else {
        o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        // A static object must not count as active: Bullet refreshes the bounds of active objects
        // at every step, and two inactive objects need no contact test.
        o.forceActivationState(ISLAND_SLEEPING);
    }
    // Placed first, so that the object enters the broadphase with the right bounds.
    PlaceOwnObject(c);
    AddObject(o, false);
}

void PhysicsWorld::PlaceOwnObject(Collider::Impl& c) {
    if (!c.object) return;
    const Transform& t = c.self->transform();
    const Vec3 p = t.TransformPoint(c.self->center);
    const Quat r = t.rotation();
    // The object keeps its previous pose; a NaN passed on would spoil its bounds.
    if (!IsFinite(p) || !IsFinite(r)) {
        LogWarning("Collider on '{}': refused a non-finite position or rotation",
                   c.self->gameObject().name());
        return;
    }
    const btTransform pose(ToBt(r), ToBt(p));
    c.object->setWorldTransform(pose);
    c.object->setInterpolationWorldTransform(pose);
    // A static object's bounds are not refreshed by the step, so a move must do it here. Before
    // the object is added there is nothing to update.
    if (c.object->getBroadphaseHandle()) {
        NoteStaticMesh(*c.object, false);
        m_world->updateSingleAabb(c.object.get());
    }
}

// --- per-step sync of fields and transforms ---

void PhysicsWorld::ApplyBody(Rigidbody::Impl& b) {
    // Compares the component's fields with the values last applied and passes on only what
    // differs. A refused value is overwritten in the component by the last applied one, so the
    // warning does not repeat at every step.
    Rigidbody& r = *b.self;
    btRigidBody& body = *b.body;
    if (!IsFinite(r.mass) || r.mass <= 0) {
        LogWarning("Rigidbody '{}': refused mass {}", r.gameObject().name(), r.mass);
        // Setting mass 0 on a body of mass 3 brings back 3. The record holds -1 when nothing has
        // been applied yet, and then 1 is used.
        r.mass = b.mass > 0 ? b.mass : 1.0f;
    }
    if (!IsFinite(r.centerOfMass)) {
        LogWarning("Rigidbody '{}': refused a non-finite centre of mass", r.gameObject().name());
        r.centerOfMass = b.com;
    }
    if (!IsFinite(r.drag) || !IsFinite(r.angularDrag)) {
        LogWarning("Rigidbody '{}': refused a non-finite drag", r.gameObject().name());
        r.drag = std::max(b.drag, 0.0f);
        r.angularDrag = std::max(b.angularDrag, 0.0f);
    }
    bool massChanged = false;
    if (r.mass != b.mass) {
        b.mass = r.mass;
        massChanged = true;
    }
    if (r.isKinematic != b.kinematic) {
        b.kinematic = r.isKinematic;
        massChanged = true;
        // Pairs of a kinematic body with static colliders were never made: find them again.
        b.reAdd = true;
    }
    // The compound's children are placed relative to the centre of mass, so moving it means
    // placing them all again.
    if (r.centerOfMass != b.com) b.shapeDirty = true;
    if (r.freezeRotation != b.freeze || massChanged) {
        b.freeze = r.freezeRotation;
        body.setAngularFactor(b.freeze ? 0 : 1);
    }
    if (r.useGravity != b.gravity || massChanged) {
        b.gravity = r.useGravity;
        const int flags = body.getFlags();
        body.setFlags(b.gravity ? flags & ~BT_DISABLE_WORLD_GRAVITY
                                : flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(b.gravity && !b.kinematic ? ToBt(m_gravity) : btVector3(0, 0, 0));
    }
    // Negative drag counts as zero. A drag of 1 gives a damping of 1 - 1/e, about 0.632, which
    // leaves about 61% of the velocity after half a second.
    if (r.drag != b.drag || r.angularDrag != b.angularDrag) {
        b.drag = r.drag;
        b.angularDrag = r.angularDrag;
        // Bullet scales velocity by (1 − d)^dt; this makes it e^(−drag·dt).
        body.setDamping(1 - std::exp(-std::max(b.drag, 0.0f)),
                        1 - std::exp(-std::max(b.angularDrag, 0.0f)));
    }
    if (const int layer = r.gameObject().layer(); layer != b.layer) {
        b.layer = layer;
        b.reAdd = true;
    }
    // Inertia depends on the shape, so with a dirty shape the mass waits: RebuildCompound clears
    // the flag, resets the recorded mass to -1 and calls this method again.
    if (!massChanged || b.shapeDirty) return;
    if (b.kinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Without child shapes a solid ball of radius 0.5 stands in: 2/5 · m · 0.25 = 0.1 m. Zero
        // inertia would mean to Bullet that the body cannot turn.
        btVector3 inertia(0, 0, 0);
        if (b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(b.mass, inertia);
        else
            inertia.setValue(0.1f * b.mass, 0.1f * b.mass, 0.1f * b.mass);  // a 0.5 m ball
        body.setMassProps(b.mass, inertia);
        body.forceActivationState(b.wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        body.activate(true);
    }
    // setMassProps changes only the local inertia, so the world-space tensor has to be worked out
    // again.
    body.updateInertiaTensor();
}

void PhysicsWorld::RebuildCompound(Rigidbody::Impl& b) {
    btCompoundShape& shape = *b.compound;
    while (shape.getNumChildShapes() > 0)
        shape.removeChildShapeByIndex(shape.getNumChildShapes() - 1);
    const Transform& t = b.self->transform();
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    const Quat inv = Inverse(rot);
    // Taken before the children are placed, since each is shifted by it. childPos itself is stored
    // without the shift, so that SyncCollider can compare it with the transforms directly.
    b.com = b.self->centerOfMass;
    for (Collider::Impl* c : b.solids) {
        const Transform& ct = c->self->transform();
        c->childPos = inv * (ct.TransformPoint(c->self->center) - pos);
        c->childRot = glm::normalize(inv * ct.rotation());
        if (!IsFinite(c->childPos) || !IsFinite(c->childRot)) {
            LogWarning("Collider on '{}': refused a non-finite position or rotation",
                       c->self->gameObject().name());
            c->childPos = Vec3(0);
            c->childRot = Quat(1, 0, 0, 0);
        }
        shape.addChildShape(btTransform(ToBt(c->childRot), ToBt(c->childPos - b.com)),
                            c->shape.get());
    }
    shape.recalculateLocalAabb();
    btRigidBody& body = *b.body;
    const int flags = body.getCollisionFlags();
    // A body without solids still has an object in the world, but it must not push anything.
    body.setCollisionFlags(b.solids.empty() ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                            : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // A Bullet body has one friction and one restitution, so the first solid's values hold for all
    // of them.
    if (!b.solids.empty()) {
        body.setFriction(b.solids[0]->key.friction);
        body.setRestitution(b.solids[0]->key.bounciness);
    }
    b.shapeDirty = false;
    // The dirty flag must already be cleared here, or ApplyBody would return before it sets mass
    // and inertia.
    b.mass = -1;  // mass and inertia follow the new shape
    ApplyBody(b);
    const btTransform pose = b.ComTransform(pos, rot);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (btBroadphaseProxy* h = body.getBroadphaseHandle()) {
        m_world->updateSingleAabb(&body);
        // Cached contact algorithms were made for the old children. They are dropped here while
        // the pairs stay, and Bullet makes new ones at the next step.
        m_world->getPairCache()->cleanProxyFromPairs(h, m_dispatcher.get());
    }
}

// Sets the pose without touching the velocity, so a moving body goes on moving from its new place.
// A sleeping dynamic body is woken, since what it rested on may no longer be there.
void PhysicsWorld::Teleport(Rigidbody::Impl& b, Vec3 pos, Quat rot) {
    const btTransform pose = b.ComTransform(pos, rot);
    btRigidBody& body = *b.body;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (!b.kinematic) body.activate(true);
    if (body.getBroadphaseHandle()) m_world->updateSingleAabb(&body);
}

void PhysicsWorld::SyncCollider(Collider::Impl& c) {
    Collider& self = *c.self;
    const Transform& t = self.transform();
    const bool moved = t.version() != c.seenVersion;
    Rigidbody::Impl* owner = c.body;
    // The search walks up the hierarchy, so it is skipped while nothing that could change the
    // answer has happened.
    if (!c.resolved || moved || m_ownersChanged) owner = FindOwner(self);
    // Starting from the old key lets the fields that are not read below, such as the scale of an
    // unmoved collider, compare equal.
    ShapeKey key = c.key;
    key.center = self.center;
    key.trigger = self.isTrigger;
    key.layer = self.gameObject().layer();
    key.friction = self.friction;
    key.bounciness = self.bounciness;
    if (moved || !c.built) key.scale = t.lossyScale();
    key.kind = c.kind;
    switch (c.kind) {
        case 0:
            key.a = static_cast<const BoxCollider&>(self).size;
            break;
        case 1:
            key.a = Vec3(static_cast<const SphereCollider&>(self).radius, 0, 0);
            break;
        case 2: {
            const auto& cap = static_cast<const CapsuleCollider&>(self);
            key.a = Vec3(cap.radius, cap.height, static_cast<float>(cap.direction));
            break;
        }
        case 4: {
            const Mesh* mesh = MeshOf(static_cast<const MeshCollider&>(self));
            key.mesh = mesh;
            // The version catches a mesh edited in place, where the pointer stays the same.
            key.meshVersion = mesh ? mesh->version : 0;
            break;
        }
        default:
            break;
    }
    if (!c.built || !c.resolved || owner != c.body || !(key == c.key)) {
        // Detach works on the old body's lists, so it must run before the new owner is stored.
        Detach(c);
        c.key = key;
        c.body = owner;  // BuildShape depends on where the collider goes
        BuildShape(c);
        c.built = true;
        c.resolved = true;
        Attach(c, owner);
    } else if (moved) {
        if (c.object) {
            PlaceOwnObject(c);
        } else if (c.isSolidChild() && !c.body->shapeDirty) {
            // Moving with its body (a teleport, a ferry) keeps the compound as it is.
            const Transform& bt = c.body->self->transform();
            // Works out the child's pose relative to the body and compares it with the one in the
            // compound. The distance is squared, so 1e-10 means a shift of 0.00001 units; rounding
            // from a shared move stays below the limits and does not force a rebuild.
            const Quat inv = Inverse(bt.rotation());
            const Vec3 p = inv * (t.TransformPoint(self.center) - bt.position());
            const Quat r = glm::normalize(inv * t.rotation());
            if (SqrDistance(p, c.childPos) > 1e-10f || Angle(r, c.childRot) > 1e-3f)
                c.body->shapeDirty = true;
        }
    }
    c.seenVersion = t.version();
}

void PhysicsWorld::SyncBodyPose(Rigidbody::Impl& b) {
    Transform& t = b.self->transform();
    // WriteBack records the version after its own writes, so a different one means something else
    // moved the transform, and the body is teleported there.
    if (t.version() != b.seenVersion) {
        const Vec3 pos = t.position();
        const Quat rot = t.rotation();
        if (IsFinite(pos) && IsFinite(rot)) {
            Teleport(b, pos, rot);
        } else {
            LogWarning("Rigidbody '{}': refused a non-finite position or rotation",
                       b.self->gameObject().name());
            // The transform gets the body's present pose back, with the centre-of-mass offset
            // taken off again.
            const btTransform& tr = b.body->getWorldTransform();
            const Quat r = ToQuat(tr.getRotation());
            t.SetPositionAndRotation(ToVec(tr.getOrigin()) - r * b.com, r);
        }
        b.seenVersion = t.version();
    }
    // A requested move is applied after a transform change and so wins over it, and it is used
    // once. A dynamic body jumps there at once, transform included; a kinematic one gets its
    // transform in WriteBack, through movedKinematic.
    if (b.hasMove) {
        b.hasMove = false;
        if (b.kinematic) {
            // Only the target pose: Bullet derives the velocity that pushes dynamic bodies.
            b.body->setWorldTransform(b.ComTransform(b.movePos, b.moveRot));
            b.movedKinematic = true;
        } else {
            Teleport(b, b.movePos, b.moveRot);
            t.SetPositionAndRotation(b.movePos, b.moveRot);
            b.seenVersion = t.version();
        }
    }
}

// The passes depend on each other: bodies take their fields and poses, colliders join them and
// mark shapes dirty, wheels find their bodies, and only then are compounds rebuilt and bodies put
// in again. Step may call this twice, and a second run finds little to do.
void PhysicsWorld::Sync() {
    // Bodies first: a refused transform is put back before colliders read their poses.
    for (auto& b : m_bodies) {
        ApplyBody(*b);
        SyncBodyPose(*b);
    }
    for (size_t i = 0; i < m_colliders.size(); ++i) SyncCollider(*m_colliders[i]);
    for (auto& w : m_wheels) {
        // Unlike a collider, a wheel does not search again when its transform moves, only when the
        // set of bodies has changed.
        if (w->resolved && !m_ownersChanged) continue;
        Rigidbody::Impl* owner = FindOwner(*w->self);
        if (owner != w->body) {
            if (w->body) std::erase(w->body->wheels, w.get());
            if (owner) {
                owner->wheels.push_back(w.get());
                ReserveStaticTriangles(owner->ground);
                ReserveStaticTriangles(owner->sensing);
            }
            w->body = owner;
        }
        w->resolved = true;
    }
    // Cleared after both colliders and wheels have read it.
    m_ownersChanged = false;
    for (auto& b : m_bodies) {
        // Wheeled bodies never sleep: their forces come from outside the solver.
        if (!b->kinematic && !b->wheels.empty())
            b->body->forceActivationState(DISABLE_DEACTIVATION);
        if (b->shapeDirty) RebuildCompound(*b);
        if (b->reAdd) {
            ReAdd(*b);
            b->reAdd = false;
        }
    }
    m_structureChanged = false;
}

// --- the step ---

void PhysicsWorld::Step(float dt) {
    // A step of zero or less changes nothing: no sync, no hooks and no write-back.
    if (dt <= 0) return;
    Sync();
    for (size_t i = 0; i < m_hooks.size(); ++i) {
        if (!m_hooks[i].owner || !m_hooks[i].step) continue;
        const auto step = m_hooks[i].step;  // a stepper may add steppers while it runs
        step(dt);
    }
    // Erasing waits until the loop is over, since it shifts the entries that the index runs
    // through.
    std::erase_if(m_hooks, [](const PhysicsStepHook& s) { return !s.owner; });
    if (m_structureChanged) Sync();  // a stepper moved or created something
    for (auto& b : m_bodies)
        if (!b->kinematic && !b->wheels.empty()) SimulateWheels(*b, dt);
    // With no substeps allowed, Bullet advances by exactly dt in one go, without saving up time or
    // interpolating. Wheel forces go in just before, so they count in this step.
    m_world->stepSimulation(dt, 0, dt);
    WriteBack();
}

// A body the simulation made non-finite (or that Bullet took out of the world because its bounds
// overflowed) gets its last pose back, at rest, with one line; the rest of the world goes on.
bool PhysicsWorld::Contain(Rigidbody::Impl& b) {
    btRigidBody& body = *b.body;
    if (b.kinematic) return false;
    if (FiniteTransform(body.getWorldTransform()) && IsFinite(ToVec(body.getLinearVelocity())) &&
        IsFinite(ToVec(body.getAngularVelocity())) &&
        body.getActivationState() != DISABLE_SIMULATION)
        return false;
    LogWarning("Rigidbody '{}': the simulation diverged; it keeps its last pose",
               b.self->gameObject().name());
    const btVector3 zero(0, 0, 0);
    body.clearForces();
    body.setLinearVelocity(zero);
    body.setAngularVelocity(zero);
    body.setInterpolationLinearVelocity(zero);
    body.setInterpolationAngularVelocity(zero);
    // Bullet may have set DISABLE_SIMULATION, which an ordinary state change does not leave, so
    // the state is forced.
    body.forceActivationState(ACTIVE_TAG);
    // The transform still holds the pose from before this step, because WriteBack checks each body
    // here before it writes any.
    const Transform& t = b.self->transform();
    Teleport(b, t.position(), t.rotation());
    ReAdd(b);  // its contact points hold the bad values too: they must go
    if (!b.wheels.empty()) body.forceActivationState(DISABLE_DEACTIVATION);
    return true;
}

// Undoes ComTransform: a Bullet origin of (0, 0.5, 0) with com (0, -0.5, 0), unrotated, gives the
// object position (0, 1, 0).
void PhysicsWorld::WritePose(Rigidbody::Impl& b) {
    b.movedKinematic = false;
    Transform& t = b.self->transform();
    const btTransform& tr = b.body->getWorldTransform();
    const Quat r = ToQuat(tr.getRotation());
    t.SetPositionAndRotation(ToVec(tr.getOrigin()) - r * b.com, r);
}

void PhysicsWorld::WriteBack() {
    std::vector<std::pair<int, Rigidbody::Impl*>>& moving = m_writeOrder;
    moving.clear();
    int deepest = 0;
    for (auto& b : m_bodies) {
        if (Contain(*b)) continue;
        // Sleeping bodies and kinematic ones without a move are not written, so their transforms
        // keep their versions.
        if (!(b->kinematic ? b->movedKinematic : b->body->isActive())) continue;
        moving.emplace_back(Depth(b->self->transform()), b.get());
        deepest = std::max(deepest, moving.back().first);
    }
    // Parents first, so a child body's pose is set over its parent's final pose; bodies of one
    // depth in their order (hierarchies are shallow: a pass per depth sorts without a buffer).
    for (int depth = 0; depth <= deepest; ++depth)
        for (auto& [d, b] : moving)
            if (d == depth) WritePose(*b);
    // Runs after the last write and for every body, so the versions noted are final and the next
    // sync sees only changes made by others. Triggers are not in the compound, so they are placed
    // here from the finished transforms, in time for queries before the next step.
    for (auto& b : m_bodies) {
        b->seenVersion = b->self->transform().version();
        for (Collider::Impl* c : b->solids) c->seenVersion = c->self->transform().version();
        for (Collider::Impl* c : b->triggers) {
            PlaceOwnObject(*c);
            c->seenVersion = c->self->transform().version();
        }
    }
}

}  // namespace jl
