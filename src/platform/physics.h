// Physics: rigid bodies, colliders, trigger volumes, ray and sphere casts, wheel colliders.
// Implemented on Bullet in src/bullet/. A collider belongs to the rigid body on its own object or
// the nearest one above it; colliders without a body are static. Trigger volumes report enter,
// stay (once per physics step per touching volume) and exit to the components of the collider's
// object and of the rigid-body owner above it.
#pragma once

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
    bool isTrigger = false;
    Vec3 center{0};
    float friction = 0.6f;
    float bounciness = 0.0f;

    Rigidbody* attachedRigidbody() const;
    // Closest point of the collider's bounds, world space (used for distances to volumes).
    Vec3 ClosestPointOnBounds(Vec3 p) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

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
    float height = 2.0f;
    int direction = 1;  // 0 = X, 1 = Y, 2 = Z axis
};

// An infinite plane through the object's position with the object's up as normal.
class PlaneCollider : public Collider {
    JL_COMPONENT(PlaneCollider, Collider)
};

// A static triangle mesh (roads, terrain); uses the MeshFilter's mesh when mesh is null.
class MeshCollider : public Collider {
    JL_COMPONENT(MeshCollider, Collider)
    Mesh* mesh = nullptr;
};

class Rigidbody : public Component {
    JL_COMPONENT(Rigidbody, Component)
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    Vec3 centerOfMass{0};  // local

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);  // NaN or infinite values are refused with a warning
    Vec3 angularVelocity() const;  // radians per second, world
    void SetAngularVelocity(Vec3 w);
    void SetKinematic(bool kinematic);
    void SetCenterOfMass(Vec3 local);
    void SetMass(float m);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    void MovePosition(Vec3 p);  // kinematic bodies: moved through the next step
    void MoveRotation(Quat r);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

public:
    struct Impl;
    Impl* impl() const { return m_impl; }

private:
    friend class PhysicsWorld;
    Impl* m_impl = nullptr;
};

// A suspension wheel of a vehicle body (the rigid body above it). Three or more on a vehicle make
// it a car; fewer, a two-wheeler.
class WheelCollider : public Component {
    JL_COMPONENT(WheelCollider, Component)
    float radius = 0.4f;
    float mass = 20.0f;
    float suspensionDistance = 0.3f;
    float suspensionSpring = 35000.0f;  // N/m
    float suspensionDamper = 4500.0f;   // N·s/m
    float forwardFriction = 1.0f;       // grip scale
    float sidewaysFriction = 1.0f;
    Vec3 center{0};

    float steerAngle = 0;   // degrees, positive right
    float motorTorque = 0;  // N·m, positive forward
    float brakeTorque = 0;  // N·m
    bool isGrounded() const;
    float rpm() const;
    // The wheel's world pose for its mesh (suspension travel, steering and spin included).
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    struct Hit {
        Vec3 point{0};
        Vec3 normal{0, 1, 0};
        float forwardSlip = 0;
        float sidewaysSlip = 0;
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
    // ignoreBody: colliders of this rigid body (and its children's) are skipped.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                        int layerMask = kDefaultRaycastLayers, bool hitTriggers = false,
                        const Rigidbody* ignoreBody = nullptr);
    static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                           float maxDistance = 1e6f, int layerMask = kDefaultRaycastLayers,
                           bool hitTriggers = false, const Rigidbody* ignoreBody = nullptr);
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                                int layerMask = kAllLayers);
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
};

}  // namespace jl
