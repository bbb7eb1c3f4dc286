/*
 * Registers the view settings for reflection and, each frame, turns the steering-wheel model in
 * proportion to the steering angle of the controller that OnEnable finds.
 */
#include "cameras/vehicle_view.h"

#include "platform/reflect.h"
#include "platform/vehicle.h"

void VehicleView::Reflect(jl::TypeBuilder<VehicleView>& b) {
    b.Field("carID", &VehicleView::carID)
        .Field("steeringWheel", &VehicleView::steeringWheel)
        .Field("degreesOfRotation", &VehicleView::degreesOfRotation)
        .Field("driverView", &VehicleView::driverView)
        .Field("viewDistance", &VehicleView::viewDistance)
        .Field("viewHeight", &VehicleView::viewHeight);
}
JL_REGISTER(VehicleView)

void VehicleView::OnEnable() {
    m_vehicle = GetComponent<VehicleController>();
}

void VehicleView::Update() {
    if (!steeringWheel) return;
    float turn = 0;
    // Half the lock-to-lock angle goes to each side: with 420 degrees, full positive steer gives
    // -210. Without a vehicle or a positive limit the wheel is centred.
    if (m_vehicle && m_vehicle->maxSteerAngle > 0)
        turn = -0.5f * degreesOfRotation * (m_vehicle->steerAngle() / m_vehicle->maxSteerAngle);
    const jl::Vec3 e = steeringWheel->localEulerAngles();
    steeringWheel->SetLocalEulerAngles({e.x, e.y, turn});
}
