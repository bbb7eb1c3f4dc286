/*
 * Keeps the tyre meshes of a vehicle on its wheel colliders. PlaceTyres copies the pose of each
 * collider to the mesh at the same index; a hook held while the component is enabled calls it, and
 * so does Roll after turning the colliders.
 */
#include "traffic/car_wheels.h"

#include <algorithm>

#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/profile.h"
#include "platform/reflect.h"

void CarWheels::Reflect(jl::TypeBuilder<CarWheels>& b) {
    b.Field("WheelColliders", &CarWheels::WheelColliders)
        .Field("tireMeshes", &CarWheels::tireMeshes)
        .Field("useCustomCenterOfMass", &CarWheels::useCustomCenterOfMass)
        .Field("centerOfMassOffset", &CarWheels::centerOfMassOffset);
}
JL_REGISTER(CarWheels)

void CarWheels::Start() {
    if (!useCustomCenterOfMass) return;
    if (jl::Rigidbody* body = GetComponent<jl::Rigidbody>())
        body->SetCenterOfMass(centerOfMassOffset);
}

void CarWheels::OnEnable() {
    // The lambda keeps a bare `this`, so the hook must be gone before the component is: OnDisable
    // and the destructor both remove it.
    jl::AddSeenPoseHook(*this, [this] {
        const jl::profile::Scope zone(jl::profile::Zone::Traffic);
        PlaceTyres();
    });
}

void CarWheels::OnDisable() {
    jl::RemoveSeenPoseHook(*this);
}

// A world torn down at once calls no callbacks.
CarWheels::~CarWheels() {
    jl::RemoveSeenPoseHook(*this);
}

void CarWheels::Roll(float distance) {
    for (jl::WheelCollider* wheel : WheelColliders)
        if (wheel) wheel->Roll(distance);
    PlaceTyres();
}

void CarWheels::PlaceTyres() {
    // Lists of unequal length are served up to the shorter: 4 colliders and 3 meshes place 3
    // tyres.
    const size_t n = std::min(WheelColliders.size(), tireMeshes.size());
    for (size_t i = 0; i < n; ++i) {
        if (!WheelColliders[i] || !tireMeshes[i]) continue;
        jl::Vec3 position;
        jl::Quat rotation;
        WheelColliders[i]->GetWorldPose(position, rotation);
        tireMeshes[i]->SetPositionAndRotation(position, rotation);
    }
}
