#include "cameras/camera_rotate.h"

#include "platform/reflect.h"

namespace {
constexpr int kTurns = 10;
constexpr float kStep = 5;  // degrees per frame
}  // namespace

void CameraRotate::Reflect(jl::TypeBuilder<CameraRotate>& b) {
    b.Method("KeKanan", &CameraRotate::KeKanan)
        .Method("KeKiri", &CameraRotate::KeKiri)
        .Method("NoKanan", &CameraRotate::NoKanan)
        .Method("NoKiri", &CameraRotate::NoKiri);
}
JL_REGISTER(CameraRotate)

void CameraRotate::KeKanan() {
    StartCoroutine(Look(kStep));
}
void CameraRotate::KeKiri() {
    StartCoroutine(Look(-kStep));
}
void CameraRotate::NoKanan() {
    StartCoroutine(Return(-kStep));
}
void CameraRotate::NoKiri() {
    StartCoroutine(Return(kStep));
}

jl::Routine CameraRotate::Look(float step) {
    isRotating = true;
    for (int i = 0; i < kTurns; ++i) {
        transform().Rotate(jl::Vec3(0, step, 0));
        co_await jl::NextFrame();
    }
    isRotating = false;
}

// Returns until the view is straight again, cut to whole degrees; the turn limit ends it even
// when rounding leaves the yaw a hair below 360.
jl::Routine CameraRotate::Return(float step) {
    isRotating = true;
    for (int i = 0; i < kTurns; ++i) {
        if (static_cast<int>(transform().localEulerAngles().y) == 0) break;
        transform().Rotate(jl::Vec3(0, step, 0));
        co_await jl::NextFrame();
    }
    isRotating = false;
}
