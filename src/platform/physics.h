// Physics: rigid bodies, colliders, trigger volumes, ray and sphere casts, wheel colliders.
// Implemented on Bullet in src/bullet/.
//
// A collider belongs to the rigid body on its own object or the nearest one above it; colliders
// without a body are static. Bodies and colliders are created when their components are enabled
// and built from the field values at the next physics step, so fields set right after
// AddComponent take effect; later field changes (size, isTrigger, mass, isKinematic, …) are
// picked up at every step.
//
// Transforms and bodies stay in step both ways: each step first pushes what code moved (a moved
// dynamic body is teleported with its velocity kept; kinematic bodies and static colliders follow
// their transforms, children of a moving parent included), then simulates one fixed step, then
// writes the dynamic bodies' poses back to their transforms.
//
// Trigger volumes report enter, stay (once per physics step per touching volume, from the step
// after the enter) and exit to the enabled components of the touching collider's object and of
// the rigid-body owner above it, each object once, whichever of its colliders touch. Exit is also
// reported when a volume or collider is moved out of reach, disabled, deactivated or destroyed.
// Collisions (touching solid colliders, one of them on a dynamic body) report enter and exit in
// the same way. Layers are those of the colliders' objects (a body's: its own object's), read at
// every step.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace jl {

class Rigidbody;
class Mesh;

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kAllLayers = ~0;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Collider : public Component {
    JL_COMPONENT(Collider, Component)
    ~Collider() override;
    bool isTrigger = false;
    Vec3 center{0};  // in the object's own space
    float friction = 0.6f;
    float bounciness = 0.0f;

    Rigidbody* attachedRigidbody() const;
    // Closest point of the collider's world bounds to p (p itself when inside).
    Vec3 ClosestPointOnBounds(Vec3 p) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

public:
    struct Impl;
    Impl* impl() const { return m_impl; }

private:
    friend class PhysicsWorld;
    Impl* m_impl = nullptr;
};

class BoxCollider : public Collider {
    JL_COMPONENT(BoxCollider, Collider)
    Vec3 size{1};
};

class SphereCollider : public Collider {
    JL_COMPONENT(SphereCollider, Collider)
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
    JL_COMPONENT(CapsuleCollider, Collider)
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // 0 = X, 1 = Y, 2 = Z axis
};

// An infinite plane through the object's position with the object's up as normal. Static only:
// under a rigid body it is left out of the body.
class PlaneCollider : public Collider {
    JL_COMPONENT(PlaneCollider, Collider)
};

// A static triangle mesh (roads, terrain); uses the MeshFilter's mesh when mesh is null. Under a
// rigid body the mesh's convex hull stands in for it.
class MeshCollider : public Collider {
    JL_COMPONENT(MeshCollider, Collider)
    Mesh* mesh = nullptr;
};

class Rigidbody : public Component {
    JL_COMPONENT(Rigidbody, Component)
    ~Rigidbody() override;
    float mass = 1.0f;          // kg
    float drag = 0.0f;          // linear damping, 1/s
    float angularDrag = 0.05f;  // 1/s
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform (or MovePosition), pushes dynamic bodies
    bool freezeRotation = false;
    Vec3 centerOfMass{0};  // in the body's own space (rotation only, no scale)

    Vec3 velocity() const;
    // NaN or infinite values written through any of these are refused with a warning.
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second, world
    void SetAngularVelocity(Vec3 w);
    void SetKinematic(bool kinematic);
    void SetCenterOfMass(Vec3 local);
    void SetMass(float m);
    Vec3 worldCenterOfMass() const;
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    // Kinematic bodies: moved there through the next step, pushing what they meet (a transform
    // write teleports instead). Dynamic bodies: teleported.
    void MovePosition(Vec3 p);
    void MoveRotation(Quat r);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

public:
    struct Impl;
    Impl* impl() const { return m_impl; }

private:
    friend class PhysicsWorld;
    Impl* m_impl = nullptr;
};

// A suspension wheel of a vehicle body (the rigid body above it), simulated with a ray cast from
// its mounting point: the wheel's centre at full compression is `center` in the wheel object's
// space, and the suspension extends downwards along the body's up axis by suspensionDistance.
// The spring and damper carry the body; grip comes from the tyre's friction (forward and
// sideways) against the load, shared in a friction circle. Three or more wheels on a vehicle make
// it a car; fewer, a two-wheeler.
class WheelCollider : public Component {
    JL_COMPONENT(WheelCollider, Component)
    ~WheelCollider() override;
    float radius = 0.4f;
    float mass = 20.0f;
    float suspensionDistance = 0.3f;
    float suspensionSpring = 35000.0f;  // N/m
    float suspensionDamper = 4500.0f;   // N·s/m
    float forwardFriction = 1.0f;       // friction coefficient along the tyre
    float sidewaysFriction = 1.0f;      // and across it
    // Height above the contact point at which tyre forces act; higher makes a body roll less.
    float forceAppPointDistance = 0.3f;
    Vec3 center{0};

    float steerAngle = 0;   // degrees, positive right
    float motorTorque = 0;  // N·m, positive forward
    float brakeTorque = 0;  // N·m
    bool isGrounded() const;
    float rpm() const;  // signed, positive rolling forward
    // The wheel's world pose for its mesh (suspension travel, steering and spin included).
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    // Turns the wheel as rolling `distance` metres forward on the ground would (back when
    // negative). For a body that code moves in place of the world (a kinematic one, whose wheels
    // the world leaves alone): the spin is the wheel's own, so the world carries on from it once
    // the body is simulated again.
    void Roll(float distance);
    struct Hit {
        Vec3 point{0};
        Vec3 normal{0, 1, 0};
        float force = 0;         // suspension load, N
        float forwardSlip = 0;   // (wheel surface speed − ground speed) / max(|ground speed|, 1)
        float sidewaysSlip = 0;  // sideways speed / max(|forward speed|, 1)
        Collider* collider = nullptr;
    };
    bool GetGroundHit(Hit& hit) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

public:
    struct Impl;
    Impl* impl() const { return m_impl; }

private:
    friend class PhysicsWorld;
    Impl* m_impl = nullptr;
};

// Code that drives wheels (the vehicles of platform/vehicle.h) runs on these hooks: `step` once per
// physics step, after every FixedUpdate and before the wheels and the world; `frameStart` once a
// frame before the physics steps. Either may be empty. One hook per owner; a hook may be added or
// removed while hooks run.
struct PhysicsStepHook {
    const Component* owner = nullptr;
    std::function<void()> frameStart;
    std::function<void(float dt)> step;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
};

class Physics {
public:
    static Vec3 gravity();
    static void SetGravity(Vec3 g);
    // Casts hit colliders on layers in the mask; triggers are hit only when hitTriggers.
    // ignoreBody: colliders of this rigid body are skipped. A zero direction hits nothing.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                        int layerMask = kDefaultRaycastLayers, bool hitTriggers = false,
                        const Rigidbody* ignoreBody = nullptr);
    // Parallel rays of one length, cast in order: the index of the first that hits (its hit in
    // `hit`), or -1. Cheaper than one Raycast each: they share one search of the world.
    static int RaycastFirst(std::span<const Vec3> origins, Vec3 direction, RaycastHit& hit,
                            float maxDistance, int layerMask = kDefaultRaycastLayers,
                            bool hitTriggers = false, const Rigidbody* ignoreBody = nullptr);
    // Sweeps a sphere; distance is how far its centre travelled before touching.
    static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                           float maxDistance = 1e6f, int layerMask = kDefaultRaycastLayers,
                           bool hitTriggers = false, const Rigidbody* ignoreBody = nullptr);
    // Colliders touching the sphere (triggers included), each once, in a stable order.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                                int layerMask = kAllLayers);
    // The same into `results` (cleared first). A caller that keeps the vector between calls
    // makes no allocation once it has grown.
    static void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& results,
                              int layerMask = kAllLayers);
    // Contacts between the two colliders' bodies (or static objects) are ignored.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // Applies what changed since the last step (new colliders, moved transforms) to the physics
    // world now, so that casts in the same frame see it.
    static void SyncTransforms();
    static void AddStepHook(PhysicsStepHook hook);  // replaces the owner's hook
    static void RemoveStepHook(const Component* owner);
};

}  // namespace jl
