#include "cameras/camera_menu.h"

#include "platform/input.h"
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
    uiBlocking = eventSystem->IsPointerOverGameObject(-1) ||
                 eventSystem->IsPointerOverGameObject(0) ||
                 eventSystem->IsPointerOverGameObject(1) || eventSystem->IsPointerOverGameObject(2);
}

void CameraMenu::LateUpdate() {
    if (!target) return;
    const float dt = jl::Time::deltaTime();
    const float f = jl::Clamp01(dt * smoothTime);
    ReadTouches(dt);
    rotationYAxis += velocityX;
    rotationXAxis = jl::Clamp(rotationXAxis - velocityY, 0.0f, 50.0f);
    const jl::Quat r = jl::Euler(rotationXAxis, rotationYAxis, 0);
    lerpDistance = jl::Lerp(lerpDistance, distance, f);
    transform().SetPositionAndRotation(target->position() + r * jl::Vec3(0, 0, -lerpDistance), r);
    if (AutoRotate) velocityX = jl::Lerp(velocityX, orbitingSpeed, f);
    velocityX = jl::Lerp(velocityX, 0, f);
    velocityY = jl::Lerp(velocityY, 0, f);
}

void CameraMenu::ReadTouches(float dt) {
    const int count = jl::Input::touchCount();
    if (count == 1 && !uiBlocking) {
        const jl::Touch t = jl::Input::GetTouch(0);
        const float k = dt / (t.deltaTime + 0.001f);
        velocityX += t.deltaPosition.x * k * 0.05f;
        velocityY += t.deltaPosition.y * k * 0.05f;
    } else if (count == 2) {
        const jl::Touch a = jl::Input::GetTouch(0);
        const jl::Touch b = jl::Input::GetTouch(1);
        const float g0 = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        const float g1 = glm::distance(a.position, b.position);
        if (!uiBlocking) {
            const float goal = jl::Clamp(distance + (g0 - g1) * 100000, distanceMin, distanceMax);
            distance = jl::Lerp(distance, goal, jl::Clamp01(dt * smoothTime));
        }
    }
}
