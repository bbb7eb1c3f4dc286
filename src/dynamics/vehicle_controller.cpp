// The player's vehicle: engine, automatic gearbox, brakes and steering on top of its wheel
// colliders.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/vehicle.h"

using namespace jl;

namespace {

// NaN and infinity count as no input, so a broken value cannot spread into the brake torques.
float Finite01(float v) {
    return std::isfinite(v) ? Clamp01(v) : 0;
}
float FiniteSigned(float v) {
    return std::isfinite(v) ? Clamp(v, -1.0f, 1.0f) : 0;
}

// Extension of a wheel's suspension, 0 compressed … 1 fully extended.
float Extension(const WheelCollider& w) {
    WheelCollider::Hit hit;
    // A wheel off the ground, or one without travel, counts as fully extended; the second test
    // also avoids a division by zero.
    if (!w.GetGroundHit(hit) || w.suspensionDistance <= 0) return 1;
    Vec3 pos;
    Quat rot;
    w.GetWorldPose(pos, rot);
    const Vec3 mount = w.transform().TransformPoint(w.center);
    // A wheel centre 0.05 below its mount with 0.2 of travel gives 0.25.
    return Clamp01((Distance(mount, pos)) / w.suspensionDistance);
}

}  // namespace

void VehicleController::OnEnable() {
    m_body = GetComponent<Rigidbody>();
    // Both callbacks capture this, so the hook must not outlive the component; OnDisable removes
    // it.
    Physics::AddStepHook({this, [this] { FrameStart(); }, [this](float dt) { Step(dt); }});
}

void VehicleController::OnDisable() {
    Physics::RemoveStepHook(this);
    for (WheelCollider* w : m_wheels) w->motorTorque = 0;
}

// Signed: positive forwards, negative backwards. Step relies on the sign to choose between braking
// and driving.
float VehicleController::speed() const {
    const Rigidbody* body = m_body ? m_body : GetComponent<Rigidbody>();
    return body ? Dot(body->velocity(), transform().forward()) : 0;
}

bool VehicleController::isGrounded() const {
    return std::any_of(m_wheels.begin(), m_wheels.end(),
                       [](const WheelCollider* w) { return w->isGrounded(); });
}

float VehicleController::SphereCast(Vec3 origin, Vec3 direction, float radius, float maxDistance,
                                    int layerMask) const {
    RaycastHit hit;
    const Rigidbody* own = m_body ? m_body : GetComponent<Rigidbody>();
    if (Physics::SphereCast(origin, radius, direction, hit, maxDistance, layerMask, false, own))
        return hit.distance;
    // A miss returns the full distance, so callers cannot tell it from a hit at the very end.
    return maxDistance;
}

Vec3 VehicleController::Raycast(Vec3 from, Vec3 to, int layerMask) const {
    RaycastHit hit;
    const Rigidbody* own = m_body ? m_body : GetComponent<Rigidbody>();
    if (Physics::Raycast(from, to - from, hit, Distance(from, to), layerMask, false, own))
        return hit.point;
    return to;
}

void VehicleController::FindWheels() {
    // An authored list takes precedence over the child colliders. Its order matters to AntiRoll,
    // which pairs neighbours, and null entries go because the loops over m_wheels dereference each
    // one.
    m_wheels = wheels;
    if (m_wheels.empty()) m_wheels = gameObject().GetComponentsInChildren<WheelCollider>();
    std::erase(m_wheels, nullptr);
}

// Interpolates linearly between curve points, which must be in ascending rpm order, and holds the
// end values outside them. Points (1000, 200) and (3000, 400) give 300 at 2000 rpm. Two points at
// the same rpm skip the division.
float VehicleController::EngineTorque(float rpm) const {
    if (torqueCurve.empty()) return 0;
    if (rpm <= torqueCurve.front().x) return torqueCurve.front().y;
    for (size_t i = 1; i < torqueCurve.size(); ++i) {
        const Vec2 a = torqueCurve[i - 1];
        const Vec2 b = torqueCurve[i];
        if (rpm <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (rpm - a.x) / (b.x - a.x) : b.y;
    }
    return torqueCurve.back().y;
}

// Share of the throttle the engine may use going backwards at `speed` m/s: all of it up to a
// metre a second below the limit, fading to none at maxReverseSpeed.
float VehicleController::ReverseGovernor(float speed) const {
    return Clamp01(maxReverseSpeed - speed);
}

// Remembers the brake inputs so that the next Step still applies them if they are overwritten
// before it runs.
void VehicleController::FrameStart() {
    // What stands in the inputs now was written by the frame's own code (after the last step).
    m_heldBrake = Finite01(brakeInput);
    m_heldHandbrake = Finite01(handbrakeInput);
}

void VehicleController::Step(float dt) {
    if (!m_body) m_body = GetComponent<Rigidbody>();
    if (m_wheels.empty()) FindWheels();
    if (!m_body || m_wheels.empty()) return;
    const Transform& t = transform();
    const float steer = FiniteSigned(steerInput);
    const float throttleIn = FiniteSigned(throttleInput);
    float brake = std::max(Finite01(brakeInput), m_heldBrake);
    const float handbrake = std::max(Finite01(handbrakeInput), m_heldHandbrake);
    // Only the first step after FrameStart uses the held values; further steps see just the
    // current inputs.
    m_heldBrake = m_heldHandbrake = 0;
    const float v = speed();

    // The angle moves by at most steerSpeed * dt towards its goal; a negative steerSpeed freezes
    // it rather than driving it away.
    m_steer = MoveTowards(m_steer, steer * maxSteerAngle, std::max(0.0f, steerSpeed) * dt);

    // The throttle against the motion brakes until the vehicle has nearly stopped, then the
    // gearbox selects first or reverse.
    float drive = 0;
    // Inputs within 0.01 of zero leave the gear alone and give no drive. A throttle of 0.5 at -3
    // m/s brakes with 0.5, while at -0.5 m/s it drives forwards.
    if (throttleIn > 0.01f) {
        if (v < -1) {
            brake = std::max(brake, throttleIn);
        } else {
            // A forward gear already engaged is kept, so pressing the throttle at speed does not
            // drop to first.
            if (m_gear <= 0) m_gear = 1;
            drive = throttleIn;
        }
    } else if (throttleIn < -0.01f) {
        if (v > 1) {
            brake = std::max(brake, -throttleIn);
        } else {
            m_gear = -1;
            // At the reverse limit drive becomes 0, which lets the engine braking below take over.
            drive = -throttleIn * ReverseGovernor(-v);
        }
    }
    m_drive = drive;

    // Which wheels do what, from where they sit on the body.
    std::vector<WheelCollider*>& driven = m_driven;
    driven.clear();
    float wheelRpm = 0;
    float radius = 0;
    for (WheelCollider* w : m_wheels) {
        // Measured in the body's own space, so neither the vehicle's heading nor the wheel order
        // affects which wheels count as front.
        const bool front = t.InverseTransformPoint(w->transform().TransformPoint(w->center)).z > 0;
        // The second comparison picks front wheels for front drive and rear wheels for rear drive.
        const bool isDriven =
            driveType == DriveType::AllWheel || (driveType == DriveType::FrontWheel) == front;
        if (isDriven) {
            driven.push_back(w);
            wheelRpm += w->rpm();
            radius += w->radius;
        }
        w->steerAngle = front ? m_steer : 0;
        w->brakeTorque = brake * brakeTorque + (front ? 0 : handbrake * handbrakeTorque);
        // Undriven wheels keep this zero; driven ones get their torque at the end of the step.
        w->motorTorque = 0;
    }
    if (!driven.empty()) {
        wheelRpm /= static_cast<float>(driven.size());
        radius /= static_cast<float>(driven.size());
    }

    const int gears = static_cast<int>(gearRatios.size());
    // Must come before the lookup below. With no forward ratios at all, a forward gear becomes 0,
    // which is neutral.
    if (m_gear > gears) m_gear = gears;
    const float ratio = (m_gear > 0   ? gearRatios[m_gear - 1]
                         : m_gear < 0 ? reverseRatio
                                      : 0) *
                        finalDriveRatio;
    const float coupled = std::abs(wheelRpm) * std::abs(ratio);
    // The gearbox shifts on the road speed, so spinning wheels do not make it hunt.
    const float roadRpm = std::abs(v) / std::max(0.01f, radius) * 60 / (2 * kPi) * std::abs(ratio);
    float target;
    if (m_gear == 0) {
        // In neutral the throttle alone sets the revs, up to 80% of the range above idle.
        target = idleRPM + drive * (maxRPM - idleRPM) * 0.8f;
    } else {
        // Pulling away the clutch slips, holding the engine above idle until the wheels catch up.
        const float clutch = idleRPM + (maxRPM - idleRPM) * 0.35f * drive;
        // With idle at 800 and the maximum at 4800, full drive holds the goal at 2200 or more even
        // when the wheels stand still.
        target = std::max({idleRPM, coupled, clutch});
    }
    // Closes 16% of the gap in a step of 0.02 s; the cap at 1 prevents overshooting on long steps.
    m_rpm += (target - m_rpm) * std::min(1.0f, dt * 8);

    // No further shift is considered while the timer runs, which spaces the shifts out.
    if (m_shiftTimer > 0) {
        m_shiftTimer -= dt;
    } else if (m_gear > 0) {
        // At 10 m/s, with 0.5 m wheels and an overall ratio of 10, roadRpm is about 1910. Shifting
        // up also needs a grounded wheel; shifting down does not, and its pause is half as long.
        if (roadRpm > shiftUpRPM && m_gear < gears && isGrounded()) {
            ++m_gear;
            m_shiftTimer = shiftTime;
        } else if (roadRpm < shiftDownRPM && m_gear > 1) {
            --m_gear;
            m_shiftTimer = shiftTime * 0.5f;
        }
    }

    float engine = 0;
    // A running shift timer cuts the engine torque. The ratio above still belongs to the gear
    // before a shift made in this step, so with a positive shiftTime it is not used to drive the
    // new gear.
    if (m_shiftTimer <= 0 && m_gear != 0) {
        // Engine braking needs more than 0.5 m/s in the gear's direction, so it does not push a
        // nearly stopped vehicle the other way.
        const bool withGear = (m_gear > 0 && v > 0.5f) || (m_gear < 0 && v < -0.5f);
        // Reaching maxRPM cuts the drive until the revs fall again.
        if (drive > 0 && m_rpm < maxRPM)
            engine = EngineTorque(m_rpm) * drive;
        else if (drive == 0 && withGear)
            engine = -engineBraking * Clamp01((m_rpm - idleRPM) / std::max(1.0f, maxRPM - idleRPM));
    }
    // The ratio enters the torque by magnitude, so the sign comes from here alone. In reverse it
    // also flips engine braking, which then opposes the backward motion.
    const float direction = m_gear < 0 ? -1.0f : 1.0f;
    if (!driven.empty()) {
        // Engine torque 200 at ratio 10 and efficiency 0.9 puts 900 on each of two driven wheels.
        const float perWheel = engine * std::abs(ratio) * drivetrainEfficiency * direction /
                               static_cast<float>(driven.size());
        for (WheelCollider* w : driven) w->motorTorque = perWheel;
    }

    const Vec3 vel = m_body->velocity();
    // Velocity times its own magnitude makes the drag grow with the square of the speed.
    if (airDrag > 0) m_body->AddForce(-vel * Magnitude(vel) * airDrag);
    AntiRoll();
}

void VehicleController::AntiRoll() {
    if (antiRoll <= 0 || m_wheels.size() < 4) return;
    const Transform& t = transform();
    // Axles: the wheels in pairs as they are listed (front left, front right, rear left, …).
    for (size_t i = 0; i + 1 < m_wheels.size(); i += 2) {
        WheelCollider& left = *m_wheels[i];
        WheelCollider& right = *m_wheels[i + 1];
        // Positive when the left wheel hangs lower than the right: the body is then pushed down on
        // the left and up on the right. Extensions 0.8 and 0.3 with antiRoll 10000 and 0.2 of
        // travel give 1000.
        const float force = (Extension(left) - Extension(right)) * antiRoll *
                            std::max(left.suspensionDistance, right.suspensionDistance);
        if (force == 0) continue;
        // Each side is pushed only while its own wheel has ground contact, so a lifted wheel
        // leaves just the force on the other side.
        if (left.isGrounded())
            m_body->AddForceAtPosition(t.up() * -force,
                                       left.transform().TransformPoint(left.center));
        if (right.isGrounded())
            m_body->AddForceAtPosition(t.up() * force,
                                       right.transform().TransformPoint(right.center));
    }
}

void VehicleController::Reflect(TypeBuilder<VehicleController>& b) {
    b.Field("steerInput", &VehicleController::steerInput);
    b.Field("throttleInput", &VehicleController::throttleInput);
    b.Field("brakeInput", &VehicleController::brakeInput);
    b.Field("handbrakeInput", &VehicleController::handbrakeInput);
    b.Field("maxSteerAngle", &VehicleController::maxSteerAngle);
    b.Field("steerSpeed", &VehicleController::steerSpeed);
    b.Field("torqueCurve", &VehicleController::torqueCurve);
    b.Field("idleRPM", &VehicleController::idleRPM).Field("maxRPM", &VehicleController::maxRPM);
    b.Field("engineBraking", &VehicleController::engineBraking);
    b.Field("gearRatios", &VehicleController::gearRatios);
    b.Field("reverseRatio", &VehicleController::reverseRatio);
    // At 0, ReverseGovernor gives no reverse drive from a standstill.
    b.Field("maxReverseSpeed", &VehicleController::maxReverseSpeed, AtLeast(0));
    b.Field("finalDriveRatio", &VehicleController::finalDriveRatio);
    b.Field("drivetrainEfficiency", &VehicleController::drivetrainEfficiency);
    b.Field("shiftUpRPM", &VehicleController::shiftUpRPM);
    b.Field("shiftDownRPM", &VehicleController::shiftDownRPM);
    b.Field("shiftTime", &VehicleController::shiftTime);
    b.Field("driveType", &VehicleController::driveType);
    b.Field("brakeTorque", &VehicleController::brakeTorque);
    b.Field("handbrakeTorque", &VehicleController::handbrakeTorque);
    b.Field("airDrag", &VehicleController::airDrag).Field("antiRoll", &VehicleController::antiRoll);
    b.Field("wheels", &VehicleController::wheels);
}
JL_REGISTER(VehicleController)
