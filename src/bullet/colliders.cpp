// Collider components and the Bullet shapes built from their fields.
#include <algorithm>

#include "bullet/physics_world.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace jl {

// A mesh set on the collider wins over the one its object's MeshFilter draws; null when neither
// supplies one.
const Mesh* MeshOf(const MeshCollider& c) {
    if (c.mesh) return c.mesh;
    if (const auto* filter = c.GetComponent<MeshFilter>()) return filter->mesh;
    return nullptr;
}

// Shapes carry the collider's scale (so a shape is rebuilt when the scale changes) and leave the
// centre and pose to the object or compound child that holds them.
bool PhysicsWorld::BuildShape(Collider::Impl& c) {
    // The order matters: a triangle shape points to the index-vertex array, which points into the
    // two buffers, so each goes before what it refers to. A failed build thus leaves no old shape
    // behind.
    c.shape.reset();
    c.triangles.reset();
    c.vertices.clear();
    c.indices.clear();
    const Collider& self = *c.self;
    // Sizes use the scale without its sign, so a mirrored object does not get negative extents.
    // Mesh vertices below use the signed scale and are really mirrored.
    const Vec3 s = glm::abs(c.key.scale);
    const std::string& name = self.gameObject().name();
    // Keeps a flat or zero-sized collider from becoming a degenerate shape.
    auto atLeast = [](float v) { return std::max(v, 1e-3f); };
    switch (c.key.kind) {
        case 0: {
            // Bullet wants half extents: a size of 2 under a scale of 3 gives 3.
            const Vec3 half = glm::abs(c.key.a) * s * 0.5f;
            c.shape = std::make_unique<btBoxShape>(
                btVector3(atLeast(half.x), atLeast(half.y), atLeast(half.z)));
            break;
        }
        case 1:
            // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale
            // (1, 2, 1) gives 1.
            c.shape = std::make_unique<btSphereShape>(
                atLeast(std::abs(c.key.a.x) * std::max({s.x, s.y, s.z})));
            break;
        case 2: {
            // The direction picks the local axis, 0 to 2 for x, y and z; other numbers are clamped
            // to the nearest.
            const int axis = std::clamp(static_cast<int>(c.key.a.z), 0, 2);
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = atLeast(std::abs(c.key.a.x) * across);
            // The collider's height includes both round caps, while Bullet's counts only the part
            // between them: height 2 with radius 0.5 leaves 1. A height below the diameter leaves
            // 0, which is a sphere.
            const float cylinder = std::max(0.0f, std::abs(c.key.a.y) * along - 2 * r);
            if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 1) c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            if (axis == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        case 3:
            // Bullet's plane shape cannot move, so a solid plane under a rigid body gets no shape
            // and the build returns false. A trigger still gets one.
            if (c.body && !c.key.trigger) {
                LogWarning("PlaneCollider on '{}' is static only: it is left out of the rigid body",
                           name);
                break;
            }
            c.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
            break;
        case 4: {
            const Mesh* mesh = static_cast<const Mesh*>(c.key.mesh);
            if (!mesh || mesh->vertices.empty() || mesh->indices.size() < 3) {
                LogWarning("MeshCollider on '{}' has no mesh", name);
                break;
            }
            for (const Vec3& v : mesh->vertices) {
                const Vec3 scaled = v * c.key.scale;
                c.vertices.insert(c.vertices.end(), {scaled.x, scaled.y, scaled.z});
            }
            // Indices beyond the last whole triangle are dropped: 8 indices make 2 triangles.
            const size_t triangles = mesh->indices.size() / 3;
            for (size_t i = 0; i < triangles * 3; ++i) {
                const uint32_t index = mesh->indices[i];
                // Bullet does not check indices against the vertex count and would read past the
                // buffer, so one bad index rejects the whole mesh.
                if (index >= mesh->vertices.size()) {
                    LogWarning("MeshCollider on '{}': the mesh has an index out of range", name);
                    c.vertices.clear();
                    c.indices.clear();
                    return false;
                }
                c.indices.push_back(static_cast<int>(index));
            }
            if (c.body) {
                // A mesh on a moving body collides as its convex hull.
                auto hull = std::make_unique<btConvexHullShape>(
                    c.vertices.data(), static_cast<int>(c.vertices.size() / 3),
                    3 * sizeof(btScalar));
                // Drops the points inside the hull, which would only slow down collision tests.
                hull->optimizeConvexHull();
                c.shape = std::move(hull);
            } else {
                // This array keeps pointers, not copies, so c.vertices and c.indices must not be
                // changed or resized while the shape lives.
                auto arrays = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(triangles), c.indices.data(), 3 * sizeof(int),
                    static_cast<int>(c.vertices.size() / 3), c.vertices.data(),
                    3 * sizeof(btScalar));
                c.shape = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true);
                // The shape does not own the array, so it is stored beside the shape to live as
                // long.
                c.triangles = std::move(arrays);
            }
            break;
        }
        default:
            break;
    }
    return c.shape != nullptr;
}

// --- components ---

Collider::~Collider() {
    // The world may already be gone when a collider is destroyed, hence the test of Current().
    if (m_impl)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this, false);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this, true);
}

Rigidbody* Collider::attachedRigidbody() const {
    // Once the collider is resolved, the recorded body is the answer, and null means it has none.
    // Before that, the parents are searched.
    if (m_impl && m_impl->resolved) return m_impl->body ? m_impl->body->self : nullptr;
    return GetComponentInParent<Rigidbody>();
}

Vec3 Collider::ClosestPointOnBounds(Vec3 p) const {
    // Brings the physics world up to date first, so the bounds reflect fields or poses changed
    // since the last step.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncIfChanged();
    const Transform& t = transform();
    // Without a shape, as after a failed build, the collider's centre in world space stands in for
    // its bounds.
    if (!m_impl || !m_impl->shape) return t.TransformPoint(center);
    const btTransform pose(ToBt(t.rotation()), ToBt(t.TransformPoint(center)));
    btVector3 lo, hi;
    m_impl->shape->getAabb(pose, lo, hi);
    // The bounds are aligned to the world axes, so for a rotated collider the result can lie off
    // its surface. A point already inside the bounds comes back unchanged.
    return glm::clamp(p, ToVec(lo), ToVec(hi));
}

void Collider::Reflect(TypeBuilder<Collider>& b) {
    // Fields common to all colliders; the derived types below add only their own.
    b.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    b.Field("friction", &Collider::friction).Field("bounciness", &Collider::bounciness);
}
JL_REGISTER(Collider)

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& b) {
    b.Field("size", &BoxCollider::size, AtLeast(0));
}
JL_REGISTER(BoxCollider)

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& b) {
    b.Field("radius", &SphereCollider::radius, Above(0));
}
JL_REGISTER(SphereCollider)

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& b) {
    // A height of 0 is allowed, as BuildShape then makes a sphere, but the radius must be
    // positive.
    b.Field("radius", &CapsuleCollider::radius, Above(0))
        .Field("height", &CapsuleCollider::height, AtLeast(0));
    // No range is given here; BuildShape clamps the value when it picks the axis.
    b.Field("direction", &CapsuleCollider::direction);
}
JL_REGISTER(CapsuleCollider)

void PlaneCollider::Reflect(TypeBuilder<PlaneCollider>&) {}
JL_REGISTER(PlaneCollider)

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& b) {
    // May stay unset, in which case MeshOf falls back to the object's MeshFilter.
    b.Field("mesh", &MeshCollider::mesh);
}
JL_REGISTER(MeshCollider)

}  // namespace jl
