/*
 * Looks the vehicle up once, in Start, and then copies its x, z and yaw to the camera each frame;
 * when the vehicle is gone the camera stays put.
 */
#include "cameras/camera_minimap.h"

#include "platform/reflect.h"

void CameraMinimap::Reflect(jl::TypeBuilder<CameraMinimap>& b) {
    b.Field("target", &CameraMinimap::target);
}
JL_REGISTER(CameraMinimap)

void CameraMinimap::Start() {
    target = jl::GameObject::FindWithTag("Player");
    m_target = target;
}

void CameraMinimap::Update() {
    jl::GameObject* vehicle = m_target.get();
    if (!vehicle) return;
    const jl::Vec3 at = vehicle->transform().position();
    // Pitch 90 looks straight down.
    transform().SetPositionAndRotation({at.x, transform().position().y, at.z},
                                       jl::Euler(90, vehicle->transform().eulerAngles().y, 0));
}
