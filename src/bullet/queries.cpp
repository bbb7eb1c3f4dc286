// Ray casts, sphere casts and overlap tests on the Bullet world, and the static Physics facade.
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>

#include "bullet/physics_world.h"
#include "platform/log.h"

namespace jl {

namespace {

// The exact hit of a ray with a box in pose, or false.
bool RayBox(const btBoxShape& box, const btTransform& pose, const btVector3& from,
            const btVector3& to, btScalar& fraction, btVector3& normal) {
    // Half extents including the collision margin give the box its full size. A btBoxShape stores
    // them with the margin taken off, so the bare values would put each face slightly too deep.
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btTransform inv = pose.inverse();
    // btRayAabb reads this as the far limit of the test and writes the entry fraction back, so it
    // must start at 1, the whole segment.
    btScalar param = 1;
    btVector3 localNormal;
    // A ray starting inside the box does not hit it (as for Bullet's other shapes).
    if (!btRayAabb(inv * from, inv * to, -half, half, param, localNormal) || localNormal.isZero())
        return false;
    // Moving the ray into the box's space keeps ratios along it, so the fraction holds in world
    // space too. For a box of half extent 1 at the origin and a ray from y = 10 to y = 0, the
    // entry is at y = 1: fraction 0.9, local normal (0, -1, 0), flipped to (0, 1, 0). Both outputs
    // are written only on a hit.
    fraction = param;
    normal = -(pose.getBasis() * localNormal);  // btRayAabb's normal points into the box
    return true;
}

}  // namespace

// More than a filter: for a box object the exact test runs here and its hit is recorded at once,
// which is why the const is cast away. False then means either "may not be hit" or "already dealt
// with", so a caller must not read it as a miss. Other shapes get true and report through
// addSingleResult.
bool ExactRayCallback::needsCollision(btBroadphaseProxy* proxy) const {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* rec = static_cast<const ObjectRec*>(o->getUserPointer());
    if (!rec || !Candidate(*rec)) return false;
    if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    btScalar fraction;
    btVector3 n;
    // Accept is asked only once the box is known to be hit nearer than the best so far. At equal
    // fractions the earlier hit stays. Part -1 says that a lone box has no child or triangle
    // index.
    if (RayBox(*static_cast<const btBoxShape*>(o->getCollisionShape()), o->getWorldTransform(),
               m_from, m_to, fraction, n) &&
        fraction < m_closestHitFraction)
        if (Collider* c = Accept(*rec, -1))
            const_cast<ExactRayCallback*>(this)->Take(o, c, -1, fraction, n);
    return false;
}

// Bullet calls this for each hit it finds itself. The value returned is the limit for what is
// tested next, so a refused hit returns the old closest fraction: the ray passes through the
// refused collider and can still find one behind it.
btScalar ExactRayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r,
                                           bool normalInWorld) {
    const btCollisionObject* o = r.m_collisionObject;
    // One index serves two purposes: for a compound Bullet stores the child's number in
    // m_triangleIndex, for a mesh the triangle's. It is -1 when there is no shape info.
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = Accept(*static_cast<const ObjectRec*>(o->getUserPointer()), part);
    if (!c) return m_closestHitFraction;
    btScalar fraction = r.m_hitFraction;
    // Everything kept in the callback is in world space, so a normal given in the object's space
    // is rotated by its basis first.
    btVector3 n =
        normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A box inside a compound is measured again, with Bullet's fraction and normal replaced by the
    // exact ones. When the exact test misses, Bullet's hit is dropped. The range check on part
    // comes before getChildShape, which must not be given an index outside the compound.
    if (const auto* compound = dynamic_cast<const btCompoundShape*>(o->getCollisionShape());
        compound && part >= 0 && part < compound->getNumChildShapes() &&
        compound->getChildShape(part)->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        if (!RayBox(*static_cast<const btBoxShape*>(compound->getChildShape(part)),
                    o->getWorldTransform() * compound->getChildTransform(part), m_from, m_to,
                    fraction, n))
            return m_closestHitFraction;
    }
    // Compared again because the exact fraction can be larger than the one Bullet reported, and so
    // may no longer beat the closest hit.
    if (fraction < m_closestHitFraction) Take(o, c, part, fraction, n);
    return m_closestHitFraction;
}

namespace {

// Bullet's own test of a ray against a convex shape, as its world ray test runs it for each child
// of a compound: an iterative cast of a point, kept when its normal is sound and it is nearer.
bool BulletCastHits(const btConvexShape& shape, const btTransform& pose, const btVector3& from,
                    const btVector3& to, unsigned flags, btScalar closest) {
    // A sphere of radius 0 with no margin is a point, so sweeping it from one end to the other is
    // the ray itself.
    btSphereShape point(0);
    point.setMargin(0);
    btVoronoiSimplexSolver simplex;
    btSubsimplexConvexCast subsimplex(&point, &shape, &simplex);
    btGjkConvexCast gjk(&point, &shape, &simplex);
    // Follows the ray flags as Bullet does: the GJK cast when they ask for it, otherwise the
    // sub-simplex cast.
    btConvexCast& cast = flags & btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest
                             ? static_cast<btConvexCast&>(gjk)
                             : static_cast<btConvexCast&>(subsimplex);
    btConvexCast::CastResult result;
    result.m_fraction = closest;
    btTransform a, b;
    a.setIdentity();
    a.setOrigin(from);
    b.setIdentity();
    b.setOrigin(to);
    // The point moves from a to b while the shape stands still, hence its pose given twice. A hit
    // counts only if the cast succeeds, its normal is longer than 0.01 (squared length above
    // 0.0001), and its fraction is below the closest one.
    return cast.calcTimeOfImpact(a, b, pose, pose, result) &&
           result.m_normal.length2() > btScalar(0.0001) && result.m_fraction < closest;
}

}  // namespace

bool ExactRayCallback::CastBoxes(const btCollisionObject& o) {
    // The checks for shape type, tree and children all come before the first cast. A false result
    // therefore leaves the callback untouched, and the caller can hand the whole object to Bullet
    // without testing a child twice.
    if (o.getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto& compound = static_cast<const btCompoundShape&>(*o.getCollisionShape());
    const btDbvt* tree = compound.getDynamicAabbTree();
    const int n = compound.getNumChildShapes();
    if (!tree) return false;
    for (int i = 0; i < n; ++i)
        if (compound.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    // The children whose bounds the ray meets, found as Bullet's compound ray test finds them.
    struct Children final : btDbvt::ICollide {
        ExactRayCallback& ray;
        const btCollisionObject& o;
        const btCompoundShape& compound;
        Children(ExactRayCallback& r, const btCollisionObject& obj, const btCompoundShape& c)
            : ray(r), o(obj), compound(c) {}
        // A leaf of the compound's tree carries the child's index as its data. Leaves need not
        // come nearest first; CastBox sorts that out by comparing with the closest fraction.
        void Process(const btDbvtNode* leaf) override { ray.CastBox(o, compound, leaf->dataAsInt); }
    } children(*this, o, compound);
    btTransform from, to;
    from.setIdentity();
    from.setOrigin(m_from);
    to.setIdentity();
    to.setOrigin(m_to);
    // The tree lives in the compound's space, so the ray's ends are moved there for the walk,
    // while CastBox goes back to the world ray. A compound without children has a null root:
    // nothing is walked and the function returns true with no hit.
    btDbvt::rayTest(tree->m_root, o.getWorldTransform().inverseTimes(from).getOrigin(),
                    o.getWorldTransform().inverseTimes(to).getOrigin(), children);
    return true;
}

void ExactRayCallback::CastBox(const btCollisionObject& o, const btCompoundShape& compound,
                               int child) {
    const auto& box = *static_cast<const btBoxShape*>(compound.getChildShape(child));
    const btTransform pose = o.getWorldTransform() * compound.getChildTransform(child);
    btScalar fraction;
    btVector3 normal;
    // The cheap exact test goes first and drops boxes that are missed or lie no nearer than the
    // best hit, so the iterative cast runs for the few that remain.
    if (!RayBox(box, pose, m_from, m_to, fraction, normal) || fraction >= m_closestHitFraction)
        return;
    // Bullet has to agree that the box is hit, judged against the same closest fraction, but its
    // own fraction and normal are discarded. What gets recorded below is the exact measurement.
    if (!BulletCastHits(box, pose, m_from, m_to, m_flags, m_closestHitFraction)) return;
    const auto& rec = *static_cast<const ObjectRec*>(o.getUserPointer());
    if (Collider* c = Accept(rec, child)) Take(&o, c, child, fraction, normal);
}

// The one place where a hit is recorded, so object, collider, part, fraction and normal always
// belong together. Callers have already checked that the fraction is nearer. Setting
// m_collisionObject makes hasHit() true, and the lowered m_closestHitFraction shortens the ray for
// the tests that follow.
void ExactRayCallback::Take(const btCollisionObject* o, Collider* c, int part, btScalar fraction,
                            const btVector3& n) {
    m_closestHitFraction = fraction;
    m_collisionObject = o;
    collider = c;
    child = part;
    normal = n;
}

namespace {

// Which colliders a cast may hit: decided per object first, then per compound child.
struct CastRules {
    // Held by reference, here and so in each callback that owns a CastRules: the filter must
    // outlive the cast.
    const PhysicsWorld::CastFilter& filter;

    static const ObjectRec* RecOf(const btCollisionObject* o) {
        return static_cast<const ObjectRec*>(o->getUserPointer());
    }
    // Decides per object before any geometry is tested. Comparing the owner instead of the body
    // field lets the ignored body's separate objects, such as its trigger volumes, be skipped too.
    // A body without solid colliders is refused, as its compound has no child that a hit could
    // name.
    bool Object(const ObjectRec* rec) const {
        if (!rec) return false;
        if (filter.ignore && rec->owner() == filter.ignore) return false;
        if (rec->isTrigger() && !filter.hitTriggers) return false;
        return !(rec->body && rec->body->solids.empty());
    }
    bool Object(const btBroadphaseProxy* proxy) const {
        return Object(RecOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    // The layer is checked per collider, since the children of one compound can sit on objects
    // with different layers. With layerMask 5 (binary 101), layer 2 passes because 5 >> 2 is 1,
    // and layer 1 fails because 5 >> 1 is 2, whose lowest bit is 0. A layer outside 0 to 31 skips
    // the mask and passes, which also avoids an invalid shift.
    Collider* Accept(const ObjectRec* rec, int child) const {
        Collider* c = rec ? rec->ColliderAt(child) : nullptr;
        if (!c) return nullptr;
        const int layer = c->gameObject().layer();
        if (layer >= 0 && layer < 32 && !((filter.layerMask >> layer) & 1)) return nullptr;
        return c;
    }
    Collider* Accept(const btCollisionObject* o, int child) const {
        return Accept(RecOf(o), child);
    }
};

// Joins the exact ray test of the base class to the filter's rules: Candidate answers for a whole
// object, Accept for the collider at a child or triangle index.
class RayCallback final : public ExactRayCallback {
public:
    RayCallback(const PhysicsWorld::CastFilter& f, const btVector3& from, const btVector3& to)
        : ExactRayCallback(from, to), m_rules{f} {}

protected:
    bool Candidate(const ObjectRec& rec) const override { return m_rules.Object(&rec); }
    Collider* Accept(const ObjectRec& rec, int part) const override {
        return m_rules.Accept(&rec, part);
    }

private:
    CastRules m_rules;
};

class SweepCallback final : public btCollisionWorld::ConvexResultCallback {
public:
    explicit SweepCallback(const PhysicsWorld::CastFilter& f) : rules{f} {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return rules.Object(proxy); }
    // Keeps the nearest accepted hit of a swept shape. Refused colliders leave the closest
    // fraction as it was, so the sweep goes on past them.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        Collider* c = rules.Accept(r.m_hitCollisionObject,
                                   r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        // Despite the name m_hitPointLocal, a world sweep gives this point in world space, as
        // Bullet's own ClosestConvexResultCallback takes it. It must not be transformed again.
        point = r.m_hitPointLocal;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    CastRules rules;
    Collider* collider = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const btCollisionObject& probe, const PhysicsWorld::CastFilter& f,
                    std::vector<Collider*>& out)
        : hits(out), m_probe(probe), rules{f} {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return rules.Object(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports points where the shapes are merely close. A positive distance means
        // a gap, so only touching or penetrating points count.
        if (cp.getDistance() > 0) return 0;
        // The probe can be on either side of the pair. The other side supplies both the object and
        // the child index, and mixing them up would name the wrong collider.
        const bool first = w0->getCollisionObject() != &m_probe;
        const btCollisionObject* other =
            first ? w0->getCollisionObject() : w1->getCollisionObject();
        // A collider touching at several points is added once for each;
        // PhysicsWorld::OverlapSphere removes the repeats afterwards.
        if (Collider* c = rules.Accept(other, first ? i0 : i1)) hits.push_back(c);
        return 0;
    }
    std::vector<Collider*>& hits;

private:
    const btCollisionObject& m_probe;
    CastRules rules;
};

// The current world, with pending structure changes applied so that a query sees them. Sync runs
// only when the changed flag is set; Physics::SyncTransforms runs it regardless. Null without a
// running engine, which each caller has to check.
PhysicsWorld* Synced() {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (w) w->SyncIfChanged();
    return w;
}

}  // namespace

// The collider must not be null. The transform is the collider's own, which can be a different one
// from the body's, and the rigidbody is the owning body or null for a static collider.
void PhysicsWorld::FillHit(Collider* c, Vec3 point, Vec3 normal, float distance, RaycastHit& hit) {
    hit.collider = c;
    hit.transform = &c->transform();
    hit.rigidbody = c->impl() && c->impl()->body ? c->impl()->body->self : nullptr;
    hit.point = point;
    hit.normal = Normalized(normal);
    hit.distance = distance;
}

bool PhysicsWorld::Raycast(Vec3 from, Vec3 to, const CastFilter& filter, RaycastHit& hit) const {
    RayCallback cb(filter, ToBt(from), ToBt(to));
    // Boxes are recorded during needsCollision and other shapes through addSingleResult; both end
    // in Take, so the callback holds one nearest hit whichever way it came.
    m_world->rayTest(ToBt(from), ToBt(to), cb);
    if (!cb.hasHit()) return false;
    // The fraction scales both point and distance: from y = 10 to y = 0 with t = 0.25, the hit is
    // at y = 7.5 and the distance is 2.5. On a miss, hit is left as the caller passed it.
    const float t = cb.m_closestHitFraction;
    FillHit(cb.collider, from + (to - from) * t, ToVec(cb.normal), Distance(from, to) * t, hit);
    return true;
}

namespace {

struct GatherCallback final : btBroadphaseAabbCallback {
    explicit GatherCallback(std::vector<btCollisionObject*>& out) : out(out) {}
    // Takes whatever the broadphase offers, without filtering. Triggers, ignored bodies and layers
    // are sorted out later for each ray, so one gather can serve rays with different rules.
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<btCollisionObject*>& out;
};

}  // namespace

// Replaces the previous gather. The list holds plain pointers to collision objects, so the casts
// that use it must come before the next Gather and before any of these objects is removed.
void PhysicsWorld::Gather(const btVector3& boxMin, const btVector3& boxMax) {
    m_gathered.clear();
    GatherCallback cb(m_gathered);
    m_broadphase->aabbTest(boxMin, boxMax, cb);
}

namespace {

// The meshes whose triangles the wheels cache: static, in a quantized tree, with float vertices
// and int indices (as MeshColliders build them); any other shape is cast as before.
const btQuantizedBvh* CachedTree(const btCollisionObject& o) {
    // Null sends the caller to Bullet's ordinary test of the shape. A mesh with several sub-parts
    // is refused because CollectLeaves reads sub-part 0 alone.
    if (!o.isStaticObject() ||
        o.getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return nullptr;
    // The const is cast away only because Bullet's getOptimizedBvh is not a const method; the tree
    // is just read.
    auto* mesh = const_cast<btBvhTriangleMeshShape*>(
        static_cast<const btBvhTriangleMeshShape*>(o.getCollisionShape()));
    btQuantizedBvh* tree = mesh->getOptimizedBvh();
    const btStridingMeshInterface* triangles = mesh->getMeshInterface();
    if (!tree || !tree->isQuantized() || !triangles || triangles->getNumSubParts() != 1)
        return nullptr;
    return tree;
}

// A little room around a cached box, so that a moving car keeps its triangles for a few steps.
constexpr btScalar kStaticMargin = 2;

// Room a body's cache takes the first time: a car's box on the town's roads holds a few dozen
// triangles of a handful of meshes, so its cache then never grows during a frame.
constexpr size_t kTrianglesReserved = 128;
constexpr size_t kGroupsReserved = 16;

// A ray's hit on a cached triangle, reported as Bullet's world ray test reports a mesh's hit.
class CachedTriangleRay final : public btTriangleRaycastCallback {
public:
    CachedTriangleRay(const btVector3& from, const btVector3& to, const btCollisionObject& o,
                      btCollisionWorld::RayResultCallback& result)
        : btTriangleRaycastCallback(from, to, result.m_flags), m_object(o), m_result(result) {
        // Starting from the closest hit so far lets processTriangle reject farther triangles by
        // itself, across meshes as well as within one.
        m_hitFraction = result.m_closestHitFraction;
    }
    // processTriangle stores the returned value as its new limit. An accepted hit shortens the ray
    // for the remaining triangles, and a refused one leaves the limit unchanged.
    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part,
                       int index) override {
        btCollisionWorld::LocalShapeInfo info{part, index};
        // The normal is rotated to world space here, so the result is passed on with normalInWorld
        // set to true.
        btCollisionWorld::LocalRayResult r(
            &m_object, &info, m_object.getWorldTransform().getBasis() * normalLocal, fraction);
        return m_result.addSingleResult(r, true);
    }

private:
    const btCollisionObject& m_object;
    btCollisionWorld::RayResultCallback& m_result;
};

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo,
            const btVector3& outerHi) {
    // Limits are inclusive, so a box equal to the outer one counts as inside.
    return outerLo.x() <= lo.x() && outerLo.y() <= lo.y() && outerLo.z() <= lo.z() &&
           hi.x() <= outerHi.x() && hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

// The leaves of a mesh's tree that meet a box, in the tree's order, with their triangles read
// as the tree's own walk reads them.
void CollectLeaves(btQuantizedBvh& tree, const btStridingMeshInterface& mesh, const btVector3& lo,
                   const btVector3& hi, std::vector<StaticTriangles::Triangle>& out) {
    const unsigned char* vertices = nullptr;
    const unsigned char* indices = nullptr;
    int numVertices = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
    PHY_ScalarType vertexType, indexType;
    // Locks sub-part 0 and yields its raw arrays; the unlock at the end runs whether or not the
    // number formats matched.
    mesh.getLockedReadOnlyVertexIndexBase(&vertices, numVertices, vertexType, vertexStride,
                                          &indices, indexStride, numFaces, indexType, 0);
    if (vertexType == PHY_FLOAT && indexType == PHY_INTEGER) {
        const btVector3& scale = mesh.getScaling();
        unsigned short qlo[3], qhi[3];
        // The last argument picks the rounding: 0 rounds down for a minimum, 1 rounds up for a
        // maximum. The quantized box thus covers the real one and no leaf at its edge is lost.
        tree.quantizeWithClamp(qlo, lo, 0);
        tree.quantizeWithClamp(qhi, hi, 1);
        const auto& nodes = tree.getQuantizedNodeArray();
        // The root's escape index is the number of nodes in the tree. A root that is itself a leaf
        // stores a triangle there instead, so its count of 1 is given directly.
        const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
        for (int i = 0; i < end;) {
            const btQuantizedBvhNode& n = nodes[i];
            const bool overlap = testQuantizedAabbAgainstQuantizedAabb(
                qlo, qhi, n.m_quantizedAabbMin, n.m_quantizedAabbMax);
            if (overlap && n.isLeafNode()) {
                StaticTriangles::Triangle t{};
                t.part = n.getPartId();
                t.index = n.getTriangleIndex();
                // Strides are in bytes, so the offset is added to the byte pointer before the cast
                // to the index type.
                const auto* face =
                    reinterpret_cast<const unsigned int*>(indices + t.index * indexStride);
                for (int j = 2; j >= 0; --j) {
                    const auto* v =
                        reinterpret_cast<const float*>(vertices + face[j] * vertexStride);
                    // The mesh interface stores vertices unscaled; its scaling has to be applied
                    // here, or the triangles would not match the tree's bounds.
                    t.v[j] =
                        btVector3(v[0] * scale.getX(), v[1] * scale.getY(), v[2] * scale.getZ());
                }
                t.bounds[0] = tree.unQuantize(n.m_quantizedAabbMin);
                t.bounds[1] = tree.unQuantize(n.m_quantizedAabbMax);
                std::copy_n(n.m_quantizedAabbMin, 3, t.q);
                std::copy_n(n.m_quantizedAabbMax, 3, t.q + 3);
                out.push_back(t);
            }
            // The nodes lie in depth-first order, so a walk needs no stack. An overlapped node or
            // a leaf moves on to the next entry; a missed inner node skips its whole subtree. With
            // two leaves below it the escape index is 3, so a miss at i = 4 continues at 7.
            i += overlap || n.isLeafNode() ? 1 : n.getEscapeIndex();
        }
    }
    mesh.unLockReadOnlyVertexBase(0);
}

// One ray against a mesh's cached triangles, as the tree's ray walk tests its leaves: the
// quantized box of the ray against each leaf's, then the ray against the leaf's box.
void CastCachedTriangles(const btQuantizedBvh& tree, StaticTriangles::Triangle* begin,
                         StaticTriangles::Triangle* end, CachedTriangleRay& ray) {
    const btVector3 from = ray.m_from, to = ray.m_to;
    btVector3 direction = to - from;
    direction.safeNormalize();
    // The direction has unit length, so this is the ray's length, the far limit for the box test
    // below.
    const btScalar lambdaMax = direction.dot(to - from);
    // btRayAabb2 wants the inverse direction. A zero component gets a huge value in place of a
    // division by zero. A ray from (0, 5, 0) to (0, 1, 0) has direction (0, -1, 0) and lambdaMax
    // 4; the y inverse is -1, and only sign[1] is 1.
    for (int k = 0; k < 3; ++k)
        direction[k] = direction[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / direction[k];
    const unsigned sign[3] = {direction[0] < 0, direction[1] < 0, direction[2] < 0};
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    unsigned short qlo[3], qhi[3];
    tree.quantizeWithClamp(qlo, lo, 0);
    tree.quantizeWithClamp(qhi, hi, 1);
    for (StaticTriangles::Triangle* t = begin; t != end; ++t) {
        btScalar param = 1;
        // The integer comparison is the cheapest and goes first. lambdaMax does not shrink after a
        // hit, so boxes behind it still get this far, and processTriangle turns their triangles
        // down by its own limit.
        if (testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, t->q, t->q + 3) &&
            btRayAabb2(from, direction, sign, t->bounds, param, 0, lambdaMax))
            ray.processTriangle(t->v, t->part, t->index);
    }
}

}  // namespace

// Raising the version is what makes the caches stale: each one compares its own number on its next
// KeepStaticTriangles. Objects added as rigid bodies, and shapes other than triangle meshes, do
// not count.
void PhysicsWorld::NoteStaticMesh(const btCollisionObject& o, bool rigid) {
    if (!rigid && o.isStaticObject() &&
        o.getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        ++m_staticMeshVersion;
}

void PhysicsWorld::KeepStaticTriangles(StaticTriangles& cache, btVector3 lo, btVector3 hi) const {
    // A fresh cache has version 0 while the world's count starts at 1, so its first call falls
    // through. With a margin of 2, a box spanning 10 to 14 on an axis is cached as 8 to 16: a
    // later 11 to 15 keeps the triangles, 13 to 17 drops them.
    if (cache.version == m_staticMeshVersion && Inside(lo, hi, cache.lo, cache.hi)) return;
    const btVector3 margin(kStaticMargin, kStaticMargin, kStaticMargin);
    cache.lo = lo - margin;
    cache.hi = hi + margin;
    cache.version = m_staticMeshVersion;
    // Clearing keeps the vectors' capacity. Nothing is gathered yet; TrianglesOf fills the groups
    // when a ray first reaches a mesh.
    cache.groups.clear();
    cache.triangles.clear();
}

// When a body gets its wheels, so that the steps after take no room.
void PhysicsWorld::ReserveStaticTriangles(StaticTriangles& cache) {
    cache.groups.reserve(kGroupsReserved);
    cache.triangles.reserve(kTrianglesReserved);
}

// The cached triangles of one static mesh, gathered from its tree the first time a ray meets it.
StaticTriangles::Group PhysicsWorld::TrianglesOf(StaticTriangles& cache,
                                                 const btCollisionObject& o) const {
    for (const StaticTriangles::Group& g : cache.groups)
        if (g.object == &o) return g;
    // The cached box in the mesh's space: the bounds of its corners there.
    const btTransform toLocal = o.getWorldTransform().inverse();
    // The bounds start inside out, so the first corner sets both of them.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: i = 5 (binary 101) takes hi.x, lo.y, hi.z. For a
        // rotated mesh the resulting box is larger than the cached one, which may collect extra
        // triangles but leaves none out.
        const btVector3 p = toLocal * btVector3(i & 1 ? cache.hi.x() : cache.lo.x(),
                                                i & 2 ? cache.hi.y() : cache.lo.y(),
                                                i & 4 ? cache.hi.z() : cache.lo.z());
        lo.setMin(p);
        hi.setMax(p);
    }
    // Groups refer to their triangles by offset and count, as a pointer would dangle once the
    // vector grows for the next mesh.
    const auto first = static_cast<uint32_t>(cache.triangles.size());
    const auto& mesh = static_cast<const btBvhTriangleMeshShape&>(*o.getCollisionShape());
    // CachedTree must not be null for this object; CastAmongGathered checks that before it calls.
    CollectLeaves(*const_cast<btQuantizedBvh*>(CachedTree(o)), *mesh.getMeshInterface(), lo, hi,
                  cache.triangles);
    // Stored even when no triangle was found, so that later rays see a count of 0 and do not walk
    // the tree again.
    cache.groups.push_back(
        {&o, toLocal, first, static_cast<uint32_t>(cache.triangles.size()) - first});
    return cache.groups.back();
}

// Gather must have run for a box that contains this ray, and with statics KeepStaticTriangles as
// well. Otherwise objects or triangles outside those boxes are silently not considered.
void PhysicsWorld::CastAmongGathered(const btVector3& from, const btVector3& to,
                                     ExactRayCallback& cb, StaticTriangles* statics) const {
    btTransform fromPose, toPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    for (btCollisionObject* o : m_gathered) {
        // A hit at fraction 0 lies at the ray's start, and nothing can be nearer.
        if (cb.m_closestHitFraction == btScalar(0)) return;
        btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        btScalar param = 1;
        btVector3 normal;
        if (!btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, param, normal)) continue;
        // The order matters: needsCollision filters the object and settles lone boxes, CastBoxes
        // then settles compounds made of boxes, and only what is left goes to the cached triangles
        // or to Bullet's own test. Each object is measured by one of these paths.
        if (!cb.needsCollision(proxy)) continue;
        if (cb.CastBoxes(*o)) continue;
        const btQuantizedBvh* tree = statics ? CachedTree(*o) : nullptr;
        if (!tree) {
            btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(),
                                            o->getWorldTransform(), cb);
            continue;
        }
        // As Bullet's ray test of a mesh: the ray in the mesh's space.
        const StaticTriangles::Group g = TrianglesOf(*statics, *o);
        if (g.count == 0) continue;
        CachedTriangleRay ray(g.toLocal * from, g.toLocal * to, *o, cb);
        // Taken after TrianglesOf, which may have appended triangles and moved the vector's
        // storage.
        StaticTriangles::Triangle* first = statics->triangles.data() + g.first;
        CastCachedTriangles(*tree, first, first + g.count, ray);
    }
}

int PhysicsWorld::RaycastFirst(const Vec3* origins, int count, Vec3 direction, float length,
                               const CastFilter& filter, RaycastHit& hit,
                               StaticTriangles* statics) {
    // Also protects the read of origins[0] below.
    if (count <= 0) return -1;
    const Vec3 reach = direction * length;
    Vec3 lo = origins[0], hi = origins[0];
    for (int i = 0; i < count; ++i) {
        // The box covers both ends of each ray, so one gather holds the candidates for them all.
        // Direction must have unit length, since length * t is later reported as the distance.
        lo = glm::min(lo, glm::min(origins[i], origins[i] + reach));
        hi = glm::max(hi, glm::max(origins[i], origins[i] + reach));
    }
    if (statics) KeepStaticTriangles(*statics, ToBt(lo), ToBt(hi));
    Gather(ToBt(lo), ToBt(hi));
    // The order of the origins decides, not the distance: if ray 0 misses while rays 1 and 2 hit,
    // the result is 1 even when ray 2's hit is nearer. The rays after it are not cast.
    for (int i = 0; i < count; ++i) {
        const Vec3 from = origins[i], to = origins[i] + reach;
        RayCallback cb(filter, ToBt(from), ToBt(to));
        CastAmongGathered(ToBt(from), ToBt(to), cb, statics);
        if (!cb.hasHit()) continue;
        const float t = cb.m_closestHitFraction;
        FillHit(cb.collider, from + (to - from) * t, ToVec(cb.normal), length * t, hit);
        return i;
    }
    return -1;
}

bool PhysicsWorld::SphereCast(Vec3 from, Vec3 to, float radius, const CastFilter& filter,
                              RaycastHit& hit) const {
    // A zero or negative radius is raised to 0.0001, so the swept shape keeps some size.
    btSphereShape sphere(std::max(radius, 1e-4f));
    SweepCallback cb(filter);
    const btQuaternion none(0, 0, 0, 1);
    m_world->convexSweepTest(&sphere, btTransform(none, ToBt(from)), btTransform(none, ToBt(to)),
                             cb);
    if (!cb.hasHit() || !cb.collider) return false;
    // The point is where the surfaces touch, but the distance is how far the sphere's centre
    // travelled: 3 for a sweep of 10 stopped at fraction 0.3.
    FillHit(cb.collider, ToVec(cb.point), ToVec(cb.normal),
            Distance(from, to) * cb.m_closestHitFraction, hit);
    return true;
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, int layerMask,
                                 std::vector<Collider*>& out) const {
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe lives on the stack and is never added to the world; contactTest only needs its
    // shape and pose.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), ToBt(center)));
    // Triggers are included and no body is ignored; only the layer mask narrows the result.
    const CastFilter filter{layerMask, true, nullptr};
    OverlapCallback cb(probe, filter, out);
    m_world->contactTest(&probe, cb);
    // Sorting by instance id puts repeats of a collider side by side, as std::unique requires, and
    // gives an order that does not depend on memory addresses. The whole vector is sorted, so it
    // should be empty on entry, as the facade makes it.
    std::sort(out.begin(), out.end(),
              [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// --- Physics ---

Vec3 Physics::gravity() {
    const PhysicsWorld* w = PhysicsWorld::Current();
    // Without a running engine the answer is the same default that a new world starts with.
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::SetGravity(Vec3 g) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask, bool hitTriggers, const Rigidbody* ignoreBody) {
    const Vec3 dir = Normalized(direction);
    // A direction that normalizes to zero or to a non-finite value is refused either way. Writing
    // !(maxDistance > 0) rather than maxDistance <= 0 also refuses NaN.
    if (!IsFinite(origin) || !IsFinite(dir) || SqrMagnitude(dir) == 0 || !(maxDistance > 0))
        return false;
    PhysicsWorld* w = Synced();
    if (!w) return false;
    const PhysicsWorld::CastFilter filter{layerMask, hitTriggers,
                                          ignoreBody ? ignoreBody->impl() : nullptr};
    // The cap of 1e6 keeps the end point finite even for an infinite maxDistance. The direction's
    // own length plays no part, as it was normalized.
    return w->Raycast(origin, origin + dir * std::min(maxDistance, 1e6f), filter, hit);
}

int Physics::RaycastFirst(std::span<const Vec3> origins, Vec3 direction, RaycastHit& hit,
                          float maxDistance, int layerMask, bool hitTriggers,
                          const Rigidbody* ignoreBody) {
    const Vec3 dir = Normalized(direction);
    if (!IsFinite(dir) || SqrMagnitude(dir) == 0 || !(maxDistance > 0)) return -1;
    // One non-finite origin refuses the whole call, because it would spoil the box shared by the
    // rays.
    for (const Vec3& o : origins)
        if (!IsFinite(o)) return -1;
    PhysicsWorld* w = Synced();
    if (!w) return -1;
    const PhysicsWorld::CastFilter filter{layerMask, hitTriggers,
                                          ignoreBody ? ignoreBody->impl() : nullptr};
    // A body's rays look from it every frame: its cache of static triangles serves them.
    StaticTriangles* statics =
        ignoreBody && ignoreBody->impl() ? &ignoreBody->impl()->sensing : nullptr;
    // The cache used is the ignored body's sensing one, kept apart from its ground cache so that
    // the two boxes do not keep replacing each other. Without an ignored body, static meshes are
    // tested through their trees. An empty span gives -1.
    return w->RaycastFirst(origins.data(), static_cast<int>(origins.size()), dir,
                           std::min(maxDistance, 1e6f), filter, hit, statics);
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance, int layerMask, bool hitTriggers,
                         const Rigidbody* ignoreBody) {
    const Vec3 dir = Normalized(direction);
    // Only a non-finite radius is refused here; a zero or negative one is raised to the minimum
    // further down.
    if (!IsFinite(origin) || !IsFinite(dir) || SqrMagnitude(dir) == 0 || !(maxDistance > 0) ||
        !IsFinite(radius))
        return false;
    PhysicsWorld* w = Synced();
    if (!w) return false;
    const PhysicsWorld::CastFilter filter{layerMask, hitTriggers,
                                          ignoreBody ? ignoreBody->impl() : nullptr};
    return w->SphereCast(origin, origin + dir * std::min(maxDistance, 1e6f), radius, filter, hit);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, int layerMask) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, layerMask);
    return out;
}

void Physics::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& results,
                            int layerMask) {
    // Cleared before the checks, so a refused query or a missing world leaves an empty list and
    // not the previous results.
    results.clear();
    if (!IsFinite(center) || !IsFinite(radius)) return;
    if (PhysicsWorld* w = Synced()) w->OverlapSphere(center, radius, layerMask, results);
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreCollision(a, b, ignore);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The facade speaks of ignoring and the world of colliding, hence the negation here and in
    // GetIgnoreLayerCollision.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetLayerCollision(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    const PhysicsWorld* w = PhysicsWorld::Current();
    // Without a world no pair of layers counts as ignored.
    return w && !w->LayersCollide(a, b);
}

void Physics::SyncTransforms() {
    // Runs the full sync whether or not the structure changed, unlike the queries, which go
    // through Synced.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Sync();
}

void Physics::AddStepHook(PhysicsStepHook hook) {
    // Without a running engine the hook is dropped, not kept for a later one.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddStepHook(std::move(hook));
}

void Physics::RemoveStepHook(const Component* owner) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveStepHook(owner);
}

}  // namespace jl
