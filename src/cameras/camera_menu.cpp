/*
 * Update records whether the pointer is over the interface; LateUpdate passes that to the touch
 * reader, adds the velocities to the two angles and places the camera on a sphere round target.
 * The velocities then decay, which makes the spin run on after a drag.
 */
#include "cameras/camera_menu.h"

#include "cameras/touch_orbit.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"

void CameraMenu::Reflect(jl::TypeBuilder<CameraMenu>& b) {
    b.Field("target", &CameraMenu::target)
        .Field("distance", &CameraMenu::distance)
        .Field("distanceMin", &CameraMenu::distanceMin)
        .Field("distanceMax", &CameraMenu::distanceMax)
        .Field("smoothTime", &CameraMenu::smoothTime)
        .Field("velocityX", &CameraMenu::velocityX)
        .Field("velocityY", &CameraMenu::velocityY)
        .Field("AutoRotate", &CameraMenu::AutoRotate)
        .Field("orbitingSpeed", &CameraMenu::orbitingSpeed)
        .Field("uiBlocking", &CameraMenu::uiBlocking);
    b.Method("ResetValues", &CameraMenu::ResetValues);
}
JL_REGISTER(CameraMenu)

void CameraMenu::ResetValues() {
    rotationYAxis = transform().eulerAngles().y;
    // Signed, so that a pitch of 350 reads as -10 and the clamp in LateUpdate takes it to 0 rather
    // than to 50.
    rotationXAxis = jl::DeltaAngle(0, transform().eulerAngles().x);
    velocityX = velocityY = 0;
}

void CameraMenu::Start() {
    rotationYAxis = transform().eulerAngles().y;
    rotationXAxis = jl::DeltaAngle(0, transform().eulerAngles().x);
    lerpDistance = distance;
    if (auto* body = GetComponent<jl::Rigidbody>()) body->freezeRotation = true;
    eventSystem = jl::EventSystem::current();
}

void CameraMenu::Update() {
    if (!eventSystem) return;
    uiBlocking = PointerOverInterface(*eventSystem);
}

void CameraMenu::LateUpdate() {
    if (!target) return;
    const float dt = jl::Time::deltaTime();
    // Clamped so that a long frame lands on the goal instead of passing it: 0.6 s at rate 2 would
    // give 1.2.
    const float f = jl::Clamp01(dt * smoothTime);
    ReadOrbitTouches({velocityX, velocityY, distance, distanceMin, distanceMax},
                     {.drag = 0.05f, .pinch = 1, .ease = f}, dt, uiBlocking);
    rotationYAxis += velocityX;
    rotationXAxis = jl::Clamp(rotationXAxis - velocityY, 0.0f, 50.0f);
    const jl::Quat r = jl::Euler(rotationXAxis, rotationYAxis, 0);
    lerpDistance = jl::Lerp(lerpDistance, distance, f);
    transform().SetPositionAndRotation(target->position() + r * jl::Vec3(0, 0, -lerpDistance), r);
    // This pull and the decay below balance a little under half of orbitingSpeed: with 0.2,
    // smoothTime 2 and 60 frames per second, velocityX settles near 0.1 degrees per frame.
    if (AutoRotate) velocityX = jl::Lerp(velocityX, orbitingSpeed, f);
    velocityX = jl::Lerp(velocityX, 0, f);
    velocityY = jl::Lerp(velocityY, 0, f);
}
