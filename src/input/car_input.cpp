/*
 * Turns tilt, the Setir control or the shared GameInput amounts into the inputs of the vehicle on
 * the same object. Each fixed step reads the chosen scheme into the fields and then copies them to
 * the vehicle. Tilt takes a detour: Update feeds a virtual axis, which GetInput reads back.
 */
#include "input/car_input.h"

#include <algorithm>
#include <cmath>

#include "input/game_input.h"
#include "input/setir.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "settings/settings.h"

float TiltSteering(jl::Vec3 a) {
    // 0 - y rather than -y: a reading of exactly zero is +0, not -0, which atan2 would take
    // for half a turn.
    const float angle = a == jl::Vec3(0) ? 0.0f : std::atan2(a.x, 0.0f - a.y) * 57.29578f;
    // Maps -90 to 90 degrees onto 0 to 1, then onto -1 to 1: a roll of 30 gives 0.667, then 0.333.
    const float t = jl::Clamp01((angle + 90.0f) / 180.0f);
    return 2 * t - 1;
}

float ShapeSteering(float raw) {
    const float dz = settings::SteerDeadZone();
    const float a = std::fabs(raw);
    if (!(a > dz)) return 0;  // NaN too
    // Rescaling from the edge of the dead zone avoids a jump there. With a zone of 0.1 and
    // sensitivity 1.5, -0.5 becomes -0.667.
    const float shaped = (std::min(a, 1.0f) - dz) / (1 - dz) * settings::SteerSensitivity();
    return std::copysign(std::min(shaped, 1.0f), raw);
}

float CalibratedTiltSteering(jl::Vec3 acceleration) {
    // Back to degrees, so the stored centre can be subtracted.
    const float roll = TiltSteering(acceleration) * 90.0f - settings::TiltCentre();
    return ShapeSteering(jl::Clamp(roll / 90.0f, -1.0f, 1.0f));
}

float MoveTowardsBy(float current, float goal, float maxDelta) {
    // Landing on the goal prevents overshooting and swinging around it.
    if (std::fabs(goal - current) <= maxDelta) return goal;
    return current + (goal > current ? maxDelta : -maxDelta);
}

void CarInput::Start() {
    vehicleController = GetComponent<VehicleController>();
    if (settings::Scheme() != ControlScheme::Tilt) return;
    Tilt = true;
    m_SteerAxis = std::make_unique<jl::VirtualAxis>("Horizontal");
    RegisterAxis();
}

void CarInput::OnEnable() {
    if (m_SteerAxis) RegisterAxis();  // enabled again after a disable removed it
}

void CarInput::OnDisable() {
    UnregisterAxis();
}

void CarInput::RegisterAxis() {
    // The axis stays owned here; the flag makes UnregisterAxis remove it only if registration
    // succeeded.
    m_axisRegistered = jl::CrossInput::RegisterVirtualAxis(m_SteerAxis.get());
}

void CarInput::UnregisterAxis() {
    if (m_SteerAxis && m_axisRegistered) m_SteerAxis->Remove();
    m_axisRegistered = false;
}

void CarInput::FixedUpdate() {
    GetInput();
    ApplyInput();
}

void CarInput::Update() {
    if (Tilt && m_SteerAxis) m_SteerAxis->Update(CalibratedTiltSteering(jl::Input::acceleration()));
    if (BrakeCar && vehicleController) vehicleController->brakeInput = 1;
}

// Steps are per call: from 0 to 1, steering takes about 10, throttle 20, brake 3 and handbrake 2.
// Tilt is already shaped in Update, so it is only clamped here.
void CarInput::GetInput() {
    const ControlScheme scheme = settings::Scheme();
    if (scheme == ControlScheme::Tilt)
        Steer = jl::Clamp(jl::CrossInput::GetAxis("Horizontal"), -1.0f, 1.0f);
    else if (scheme == ControlScheme::Setir)
        Steer = ShapeSteering(Setir::GetInput());
    else
        Steer = MoveTowardsBy(Steer, GameInput::steerAmount, 0.1f);
    Accell = MoveTowardsBy(Accell, GameInput::accelAmount, 0.05f);
    Brake = MoveTowardsBy(Brake, GameInput::brakeAmount, 0.4f);
    Handbrake = MoveTowardsBy(Handbrake, GameInput::handbrakeAmount, 0.5f);
}

void CarInput::ApplyInput() {
    if (!vehicleController) return;
    vehicleController->steerInput = Steer;
    vehicleController->throttleInput = Accell;
    vehicleController->brakeInput = Brake;
    vehicleController->handbrakeInput = Handbrake;
}

void CarInput::Reflect(jl::TypeBuilder<CarInput>& b) {
    b.Field("vehicleController", &CarInput::vehicleController)
        .Field("Steer", &CarInput::Steer)
        .Field("Accell", &CarInput::Accell)
        .Field("Brake", &CarInput::Brake)
        .Field("Handbrake", &CarInput::Handbrake)
        .Field("BrakeCar", &CarInput::BrakeCar)
        .Field("Tilt", &CarInput::Tilt);
    b.Method("GetInput", &CarInput::GetInput).Method("ApplyInput", &CarInput::ApplyInput);
}
JL_REGISTER(CarInput)
