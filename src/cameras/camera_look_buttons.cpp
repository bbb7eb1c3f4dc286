/*
 * Each operation, bound by name through reflection, looks up the CameraRotate afresh and calls its
 * method of the same name. Nothing is kept between presses, so a press or release reaches the
 * vehicle tagged "Player" at that moment, and does nothing if there is none.
 */
#include "cameras/camera_look_buttons.h"

#include "cameras/camera_rotate.h"
#include "cameras/vehicle_view.h"
#include "platform/reflect.h"

void CameraLookButtons::Reflect(jl::TypeBuilder<CameraLookButtons>& b) {
    b.Method("KeKanan", &CameraLookButtons::KeKanan)
        .Method("KeKiri", &CameraLookButtons::KeKiri)
        .Method("NoKanan", &CameraLookButtons::NoKanan)
        .Method("NoKiri", &CameraLookButtons::NoKiri);
}
JL_REGISTER(CameraLookButtons)

CameraRotate* CameraLookButtons::DriverViewRotate() {
    jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    VehicleView* view = player ? player->GetComponent<VehicleView>() : nullptr;
    if (!view || !view->driverView) return nullptr;
    // Null as well when the anchor carries no CameraRotate, so the callers test the result.
    return view->driverView->gameObject().GetComponent<CameraRotate>();
}

void CameraLookButtons::KeKanan() {
    if (CameraRotate* r = DriverViewRotate()) r->KeKanan();
}
void CameraLookButtons::KeKiri() {
    if (CameraRotate* r = DriverViewRotate()) r->KeKiri();
}
void CameraLookButtons::NoKanan() {
    if (CameraRotate* r = DriverViewRotate()) r->NoKanan();
}
void CameraLookButtons::NoKiri() {
    if (CameraRotate* r = DriverViewRotate()) r->NoKiri();
}
