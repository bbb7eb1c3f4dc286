// The car drive of traffic cars: forward push, brakes, top-speed cap, downforce and traction
// control.
#include <algorithm>
#include <cmath>

#include "platform/reflect.h"
#include "platform/vehicle.h"

using namespace jl;

namespace {
// NaN and infinity become 0, which lies in both ranges used below, so a broken input acts as a
// released control.
float Finite(float v, float lo, float hi) {
    return std::isfinite(v) ? Clamp(v, lo, hi) : 0;
}
}  // namespace

void CarDrive::OnEnable() {
    m_body = GetComponent<Rigidbody>();
    // The lambda captures this, so OnDisable has to remove the hook again.
    Physics::AddStepHook({this, nullptr, [this](float dt) { Step(dt); }});
}

void CarDrive::OnDisable() {
    Physics::RemoveStepHook(this);
    // Step no longer refreshes the torque once the hook is gone, so the last value is cleared
    // here.
    for (WheelCollider* w : m_wheels) w->motorTorque = 0;
}

float CarDrive::speed() const {
    const Rigidbody* body = m_body ? m_body : GetComponent<Rigidbody>();
    return body ? Dot(body->velocity(), transform().forward()) : 0;
}

void CarDrive::Move(float throttle, float footbrake, float handbrake, float steering) {
    // The list order matters: the first two wheels steer, and the handbrake acts on the rest.
    if (m_wheels.empty()) m_wheels = gameObject().GetComponentsInChildren<WheelCollider>();
    if (!m_started) {
        // The torque budget starts full at the first Move; before that, Step does nothing.
        m_torque = fullTorqueOverAllWheels;
        m_started = true;
    }
    m_throttle = Finite(throttle, 0.0f, 1.0f);
    m_footbrake = Finite(footbrake, 0.0f, 1.0f);
    m_handbrake = Finite(handbrake, 0.0f, 1.0f);
    const float steer = Finite(steering, -1.0f, 1.0f) * maxSteerAngle;
    for (size_t i = 0; i < m_wheels.size() && i < 2; ++i) m_wheels[i]->steerAngle = steer;
    ApplyDrive();
}

void CarDrive::ApplyDrive() {
    if (m_wheels.empty()) return;
    // This speed is signed along the vehicle's forward axis, so rolling backwards counts as below
    // the limit.
    const bool belowTop = speed() < topSpeed;
    const float perWheel =
        belowTop ? m_throttle * m_torque / static_cast<float>(m_wheels.size()) : 0;
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        WheelCollider& w = *m_wheels[i];
        w.motorTorque = perWheel;
        w.brakeTorque = m_footbrake * brakeTorque + (i >= 2 ? m_handbrake * maxHandbrakeTorque : 0);
    }
}

void CarDrive::Step(float dt) {
    if (!m_body) m_body = GetComponent<Rigidbody>();
    if (!m_body || !m_started) return;
    // Traction control: withdraw torque while a wheel spins, give it back when they grip.
    float slip = 0;
    // The worst slip among the grounded wheels decides for all of them.
    for (WheelCollider* w : m_wheels) {
        WheelCollider::Hit hit;
        if (w->GetGroundHit(hit)) slip = std::max(slip, std::abs(hit.forwardSlip));
    }
    const float full = std::max(0.0f, fullTorqueOverAllWheels);
    const float control = Clamp01(tractionControl);
    // With full torque 1000 and control 0.5, each slipping step takes away 50 down to a floor of
    // 500, and each gripping step gives back 50 up to 1000.
    if (slip > slipLimit && control > 0)
        m_torque = std::max(full * (1 - control), m_torque - full * 0.1f * control);
    else
        m_torque = std::min(full, m_torque + full * 0.05f);
    // Reapplies the inputs stored by the last Move with the new torque, so control continues
    // between calls.
    ApplyDrive();

    const Vec3 vel = m_body->velocity();
    const float v = Magnitude(vel);
    if (downforce > 0 && v > 0) m_body->AddForce(-transform().up() * (downforce * v));
    // Scales the whole velocity, which keeps its direction; the limit applies to total speed here,
    // not just the forward part.
    if (topSpeed > 0 && v > topSpeed) m_body->SetVelocity(vel * (topSpeed / v));
}

void CarDrive::Reflect(TypeBuilder<CarDrive>& b) {
    b.Field("maxSteerAngle", &CarDrive::maxSteerAngle);
    b.Field("fullTorqueOverAllWheels", &CarDrive::fullTorqueOverAllWheels);
    b.Field("brakeTorque", &CarDrive::brakeTorque);
    b.Field("maxHandbrakeTorque", &CarDrive::maxHandbrakeTorque);
    b.Field("topSpeed", &CarDrive::topSpeed).Field("downforce", &CarDrive::downforce);
    b.Field("tractionControl", &CarDrive::tractionControl).Field("slipLimit", &CarDrive::slipLimit);
}
JL_REGISTER(CarDrive)
