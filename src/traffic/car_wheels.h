// The wheels of a traffic vehicle: their colliders, the meshes that show them, and an optional
// centre of mass for the body.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace jl {
class WheelCollider;
}

class CarWheels : public jl::Component {
    JL_COMPONENT(CarWheels, jl::Component)
    std::vector<jl::WheelCollider*> WheelColliders;
    std::vector<jl::Transform*> tireMeshes;  // one per wheel collider, same order
    bool useCustomCenterOfMass = false;
    jl::Vec3 centerOfMassOffset{0};

    // While the body is moved by code along its lane (switched off, no physics wheels): the
    // wheels roll by the distance moved and the tyre meshes follow.
    void Roll(float distance);

    ~CarWheels() override;

protected:
    void Start() override;
    // The tyre meshes are placed only in frames a camera may see the car (see AddSeenPoseHook).
    void OnEnable() override;
    void OnDisable() override;

private:
    void PlaceTyres();
};
