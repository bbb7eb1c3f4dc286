/*
 * Each physics step reads the three axes, splits the vertical one into forward and reverse
 * amounts, has ChooseDrive turn these into throttle and brake, and writes the results to the
 * target vehicle. With tilt steering, Update feeds the phone's roll into the axis registered in
 * OnEnable, and the physics step picks it up from there.
 */
#include "input/vehicle_input.h"

#include "input/car_input.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "settings/settings.h"

// With reverse at 0.8, v = 5 gives brake 0.8, while v = 0 gives throttle -0.8. Forward input at v
// = -2 brakes first and becomes throttle once v reaches -0.1. Unless rolling forwards, amounts up
// to 0.1 are ignored.
void VehicleInput::ChooseDrive(float v, float forward, float reverse, float& throttle,
                               float& brake) {
    throttle = 0;
    brake = 0;
    if (v > 0.1f) {
        throttle = forward;
        brake = reverse;
    } else if (reverse > 0.1f) {
        throttle = -reverse;
    } else if (forward > 0.1f && v < -0.1f) {
        brake = forward;
    } else if (forward > 0.1f) {
        throttle = forward;
    }
}

void VehicleInput::OnEnable() {
    m_SteerAxis = std::make_unique<jl::VirtualAxis>("Horizontal");
    jl::CrossInput::RegisterVirtualAxis(m_SteerAxis.get());
    if (!target) target = GetComponent<VehicleController>();
}

void VehicleInput::OnDisable() {
    m_SteerAxis.reset();
}  // the axis removes itself

void VehicleInput::Start() {
    Tilt = settings::Scheme() == ControlScheme::Tilt;
}

void VehicleInput::FixedUpdate() {
    if (!target) return;
    steerInput = jl::Clamp(jl::CrossInput::GetAxis("Horizontal"), -1.0f, 1.0f);
    handbrakeInput = jl::Clamp01(jl::CrossInput::GetAxis("Jump"));
    const float vertical = jl::CrossInput::GetAxis("Vertical");
    // At least one of the two is always 0: a vertical of -0.4 gives forward 0 and reverse 0.4.
    forwardInput = jl::Clamp01(vertical);
    reverseInput = jl::Clamp01(-vertical);
    float throttle = 0, brake = 0;
    ChooseDrive(target->speed(), forwardInput, reverseInput, throttle, brake);
    target->steerInput = steerInput;
    target->throttleInput = throttle;
    target->brakeInput = brake;
    target->handbrakeInput = handbrakeInput;
}

void VehicleInput::Update() {
    if (Tilt && m_SteerAxis) m_SteerAxis->Update(TiltSteering(jl::Input::acceleration()));
    if (BrakeCar && target) target->brakeInput = 1;
}

void VehicleInput::Reflect(jl::TypeBuilder<VehicleInput>& b) {
    b.Field("BrakeCar", &VehicleInput::BrakeCar)
        .Field("target", &VehicleInput::target)
        .Field("Tilt", &VehicleInput::Tilt)
        .Field("steerInput", &VehicleInput::steerInput)
        .Field("handbrakeInput", &VehicleInput::handbrakeInput)
        .Field("forwardInput", &VehicleInput::forwardInput)
        .Field("reverseInput", &VehicleInput::reverseInput);
}
JL_REGISTER(VehicleInput)
