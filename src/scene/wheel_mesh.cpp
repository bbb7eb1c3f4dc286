/*
 * Copies the collider's world pose onto this object's transform in LateUpdate; without a wheel the
 * transform stays untouched.
 */
#include "scene/wheel_mesh.h"

#include "platform/reflect.h"

void WheelMesh::LateUpdate() {
    if (!wheel) return;
    jl::Vec3 position;
    jl::Quat rotation;
    wheel->GetWorldPose(position, rotation);
    transform().SetPositionAndRotation(position, rotation);
}

void WheelMesh::Reflect(jl::TypeBuilder<WheelMesh>& b) {
    b.Field("wheel", &WheelMesh::wheel);
}
JL_REGISTER(WheelMesh)
