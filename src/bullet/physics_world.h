// The Bullet side of platform/physics.h: one btDiscreteDynamicsWorld per engine, the records that
// tie components to Bullet objects, and the per-step sync between transforms and bodies.
// Only src/bullet/ includes this header.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "platform/physics.h"

namespace jl {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline bool IsFinite(float f) {
    return std::isfinite(f);
}
inline bool IsFinite(Vec3 v) {
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}
inline bool IsFinite(Quat q) {
    return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w);
}

// The mesh a MeshCollider stands for: its own, or its object's MeshFilter's.
const Mesh* MeshOf(const MeshCollider& c);

// What a Bullet collision object stands for (its user pointer): a rigid body, whose solid
// colliders are the children of its compound shape, or one collider with an object of its own
// (static colliders and trigger volumes).
struct ObjectRec {
    Rigidbody::Impl* body = nullptr;
    Collider::Impl* collider = nullptr;
    Collider* ColliderAt(int childIndex) const;
    Rigidbody::Impl* owner() const;  // the body it belongs to, if any
    bool isTrigger() const;
};

// Ray queries: Bullet's broadphase finds the candidates and Bullet tests most shapes, but boxes
// are measured exactly here (Bullet's iterative convex ray test drifts by centimetres on a
// kilometre-wide ground box, and sometimes misses it). Subclasses say what may be hit.
class ExactRayCallback : public btCollisionWorld::RayResultCallback {
public:
    ExactRayCallback(const btVector3& from, const btVector3& to) : m_from(from), m_to(to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const final;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) final;
    // A compound made only of boxes (a vehicle's body): each box is measured exactly first, and
    // Bullet's iterative cast (about 2,500 instructions a box) runs only to confirm a hit, as a
    // hit it finds is measured exactly anyway: the same hits as Bullet's compound ray test, at a
    // fraction of the cost. False, and nothing tested, for any other shape.
    bool CastBoxes(const btCollisionObject& o);

    btVector3 normal{0, 1, 0};
    int child = -1;  // compound child or triangle of the hit
    Collider* collider = nullptr;

protected:
    virtual bool Candidate(const ObjectRec& rec) const = 0;              // may this object be hit?
    virtual Collider* Accept(const ObjectRec& rec, int part) const = 0;  // and this collider?

private:
    void CastBox(const btCollisionObject& o, const btCompoundShape& compound, int child);
    void Take(const btCollisionObject* o, Collider* c, int part, btScalar fraction,
              const btVector3& n);
    btVector3 m_from, m_to;
};

// The shape-relevant values of a collider as last built; a difference triggers a rebuild.
struct ShapeKey {
    int kind = -1;
    Vec3 a{0};  // box size; sphere/capsule radius, height, direction
    Vec3 center{0};
    Vec3 scale{1};
    const void* mesh = nullptr;
    uint32_t meshVersion = 0;
    bool trigger = false;
    int layer = 0;
    float friction = 0;
    float bounciness = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct Collider::Impl {
    Collider* self = nullptr;
    int kind = -1;                    // which collider type (fixed for the component's life)
    bool resolved = false;            // owner decided for the current hierarchy
    Rigidbody::Impl* body = nullptr;  // owner; null for static colliders
    ShapeKey key;
    bool built = false;
    std::unique_ptr<btCollisionShape> shape;  // null when it cannot exist here (plane on a body)
    std::unique_ptr<btStridingMeshInterface> triangles;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btCollisionObject> object;  // own object: static collider or trigger volume
    ObjectRec rec;
    uint32_t seenVersion = ~0u;
    Vec3 childPos{0};  // pose in the owner's compound, relative to the owner's object
    Quat childRot{1, 0, 0, 0};
    bool isSolidChild() const { return body && !key.trigger && shape; }
};

// Triangles of the static meshes around a wheeled body, kept while its wheel rays stay inside
// the box and no static mesh comes, goes or moves: a ray tests the box's few, each against its
// node's bounds in the mesh's tree, instead of walking every mesh's tree for every ray of every
// step. They depend only on the box and the static world, so a recycled body may keep them.
struct StaticTriangles {
    struct Triangle {
        btVector3 v[3];       // in the mesh's space, as the mesh's tree hands them out
        btVector3 bounds[2];  // the tree node's box
        unsigned short q[6];  // and quantized (min, max)
        int part, index;
    };
    struct Group {
        const btCollisionObject* object;
        btTransform toLocal;  // world to the mesh's space
        uint32_t first, count;
    };
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};
    uint32_t version = 0;       // the static meshes' version when the box was taken; 0: never
    std::vector<Group> groups;  // filled as the rays meet the meshes
    std::vector<Triangle> triangles;
};

struct Rigidbody::Impl {
    Rigidbody* self = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    ObjectRec rec;
    std::vector<Collider::Impl*> solids;  // compound children, in order
    std::vector<Collider::Impl*> triggers;
    std::vector<WheelCollider::Impl*> wheels;
    StaticTriangles ground;   // under the wheels
    StaticTriangles sensing;  // before it, where its driver's rays look
    bool shapeDirty = true;
    bool reAdd = false;  // pairs must be found again (kinematic switch, layer, ignores)
    uint32_t seenVersion = ~0u;
    // Values as applied to Bullet.
    float mass = 1;
    bool kinematic = false;
    bool freeze = false;
    bool gravity = true;
    Vec3 com{0};
    float drag = -1;
    float angularDrag = -1;
    int layer = 0;
    // A kinematic MovePosition/MoveRotation target for the next step.
    bool hasMove = false;
    Vec3 movePos{0};
    Quat moveRot{1, 0, 0, 0};
    bool movedKinematic = false;  // write the pose back after this step
    bool isDynamic() const { return !kinematic; }
    btTransform ComTransform(Vec3 objectPos, Quat objectRot) const;
};

struct WheelCollider::Impl {
    WheelCollider* self = nullptr;
    bool resolved = false;
    Rigidbody::Impl* body = nullptr;
    bool grounded = false;
    float compression = 0;  // metres, 0 fully extended
    float omega = 0;        // rad/s, positive rolling forward
    float spin = 0;         // degrees turned so far
    bool spinning = false;  // faster than the ground under it (more drive than grip)
    WheelCollider::Hit hit;
    bool warned = false;
};

// Where a wheel's ray runs: from its mount down the body's up axis by travel and radius.
struct WheelRaySpan {
    btVector3 from, to;
    float reach;
};

WheelRaySpan WheelRayOf(const btRigidBody& body, const WheelCollider& wheel);

namespace WheelRays {
// How FindWheelGround casts: through Bullet's world ray test for each ray (the plain
// reference), among one gather of the world per body with every mesh's tree walked per ray, or
// as the step casts them, with static meshes answered from the body's triangle cache.
enum class Path { World, Gathered, Cached };
}  // namespace WheelRays

// What a wheel's ray found: the fraction of its span, or 1 and no collider.
struct WheelGround {
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};
    Collider* collider = nullptr;
    const btCollisionObject* object = nullptr;
};

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    static PhysicsWorld* Current();  // null without a running engine

    void Run(Phase phase) override;
    void RunStep(StepPhase phase) override;

    void Add(Collider& c);
    void Remove(Collider& c, bool report);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b, bool report);
    void Add(WheelCollider& w);
    void Remove(WheelCollider& w);

    // Physics::AddStepHook's hooks (see platform/physics.h).
    void AddStepHook(PhysicsStepHook hook);
    void RemoveStepHook(const Component* owner);

    // Applies structure and transform changes to Bullet (the first part of every step).
    void Sync();
    void SyncIfChanged() {
        if (m_structureChanged) Sync();
    }
    void ApplyBody(Rigidbody::Impl& b);  // field values to Bullet now
    void RebuildCompound(Rigidbody::Impl& b);
    void Teleport(Rigidbody::Impl& b, Vec3 pos, Quat rot);

    Vec3 gravity() const { return m_gravity; }
    void SetGravity(Vec3 g);
    bool LayersCollide(int a, int b) const;
    void SetLayerCollision(int a, int b, bool collide);
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    bool ShouldPair(const ObjectRec& a, const ObjectRec& b) const;

    struct CastFilter {
        int layerMask = kDefaultRaycastLayers;
        bool hitTriggers = false;
        const Rigidbody::Impl* ignore = nullptr;
    };
    bool Raycast(Vec3 from, Vec3 to, const CastFilter& filter, RaycastHit& hit) const;
    // The first of several parallel rays (in order) that hits; -1 when none does. One walk of
    // the broadphase serves them all; with `statics`, static meshes answer from that cache.
    int RaycastFirst(const Vec3* origins, int count, Vec3 direction, float length,
                     const CastFilter& filter, RaycastHit& hit, StaticTriangles* statics = nullptr);

    // Rays that share one broadphase walk: Gather finds the objects whose bounds meet a box,
    // then each ray inside the box is tested against those as Bullet's rayTest would test it.
    void Gather(const btVector3& boxMin, const btVector3& boxMax);
    // With `statics`, a static mesh's triangles come from that cache, not from its tree.
    void CastAmongGathered(const btVector3& from, const btVector3& to, ExactRayCallback& cb,
                           StaticTriangles* statics = nullptr) const;
    // The ground under each ray of a body's wheels, the way `path` says.
    void FindWheelGround(Rigidbody::Impl& owner, const WheelRaySpan* spans, int count,
                         WheelGround* out, WheelRays::Path path = WheelRays::Path::Cached);
    bool SphereCast(Vec3 from, Vec3 to, float radius, const CastFilter& filter,
                    RaycastHit& hit) const;
    void OverlapSphere(Vec3 center, float radius, int layerMask, std::vector<Collider*>& out) const;

    btDiscreteDynamicsWorld& world() { return *m_world; }
    static void FillHit(Collider* c, Vec3 point, Vec3 normal, float distance, RaycastHit& hit);

private:
    struct Contact {
        bool trigger;
        int receiverId;
        int otherId;
        GameObject* receiver;
        Collider* other;
        bool operator<(const Contact& o) const;
        bool operator==(const Contact& o) const;
    };
    struct Pair {
        Collider* a;
        Collider* b;
        int idA;
        int idB;
        bool trigger;
    };
    enum class Report { Enter, Stay, Exit };

    void SyncCollider(Collider::Impl& c);
    void SyncBodyPose(Rigidbody::Impl& b);
    Rigidbody::Impl* FindOwner(const Collider& c) const;
    Rigidbody::Impl* FindOwner(const WheelCollider& w) const;
    void Attach(Collider::Impl& c, Rigidbody::Impl* owner);
    void Detach(Collider::Impl& c);
    bool BuildShape(Collider::Impl& c);
    void PlaceOwnObject(Collider::Impl& c);
    void AddObject(btCollisionObject& o, bool rigid);
    void RemoveObject(btCollisionObject& o, bool rigid);
    void ReAdd(Rigidbody::Impl& b);
    btCollisionObject* ObjectOf(const Collider::Impl& c) const;
    void Step(float dt);
    void SimulateWheels(Rigidbody::Impl& b, float dt);
    void KeepStaticTriangles(StaticTriangles& cache, btVector3 lo, btVector3 hi) const;
    static void ReserveStaticTriangles(StaticTriangles& cache);
    StaticTriangles::Group TrianglesOf(StaticTriangles& cache, const btCollisionObject& o) const;
    void NoteStaticMesh(const btCollisionObject& o, bool rigid);
    uint32_t m_staticMeshVersion = 1;  // counts static meshes' comings, goings and moves
    bool Contain(Rigidbody::Impl& b);
    void WriteBack();
    void WritePose(Rigidbody::Impl& b);  // the body's simulated pose onto its transform
    std::vector<std::pair<int, Rigidbody::Impl*>> m_writeOrder;  // WriteBack's, kept
    void ScanContacts();
    void ContactsOf(const std::vector<Pair>& pairs, std::vector<Contact>& out);
    void Room(std::vector<Contact>& list, size_t needed);
    size_t m_contactRoom = 0;  // Room's: the most contacts any list has had room for
    void ReportLost();  // exits of contacts no longer backed by a pair
    void Deliver(const std::vector<Contact>& list, Report kind);
    void DeliverOne(const Contact& c, Report kind);
    void FlushExits();

    Vec3 m_gravity{0, -9.81f, 0};
    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<btOverlapFilterCallback> m_filter;

    std::vector<std::unique_ptr<Collider::Impl>> m_colliders;
    std::vector<std::unique_ptr<Rigidbody::Impl>> m_bodies;
    std::vector<std::unique_ptr<WheelCollider::Impl>> m_wheels;
    std::vector<std::unique_ptr<Collider::Impl>> m_spareColliders;
    std::vector<std::unique_ptr<Rigidbody::Impl>> m_spareBodies;
    std::vector<std::unique_ptr<WheelCollider::Impl>> m_spareWheels;
    std::vector<Collider*> m_affected;  // Remove(Rigidbody)'s, kept for its capacity
    std::vector<PhysicsStepHook> m_hooks;
    bool m_structureChanged = true;
    bool m_ownersChanged = true;  // a rigid body came or went: colliders look for owners again

    uint32_t m_layerCollides[32];
    std::set<std::pair<int, int>> m_ignored;  // collider instance ids, smaller first

    std::vector<btCollisionObject*> m_gathered;  // by Gather, kept for its capacity
    std::vector<Pair> m_pairs;
    std::vector<Contact> m_contacts;  // sorted
    struct ScanLists {
        std::vector<Contact> now, stays, enters, exits, lostNow, kept, flushing;
    } m_scan;  // scratch of ScanContacts and ReportLost, kept for its capacity
    std::vector<Contact> m_pendingExits;
    int m_delivering = 0;
    PhysicsWorld* m_previous = nullptr;  // the world of an engine that runs around this one
};

}  // namespace jl
