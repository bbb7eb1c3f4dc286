#include "race/race_driver.h"

#include <algorithm>
#include <cmath>

#include "input/game_input.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "platform/vehicle.h"
#include "race/progress_tracker.h"

namespace {

constexpr float kGravity = 9.81f;
// Beyond the distance it needs to brake from its speed, the bends ahead do not matter yet.
constexpr float kPlanMargin = 30;
// Recovery: stuck this long at full throttle, it backs out for kReverseTime.
constexpr float kStuckAfter = 1.5f;
constexpr float kReverseTime = 1.6f;
// Put back on the course: this far off it, upside down, or this long without progress.
constexpr float kOffCourseDistance = 14;
constexpr float kOffCourseAfter = 2;
constexpr float kNoProgressAfter = 12;
constexpr float kProgressDistance = 8;
// The car ahead counts while it overlaps this far either side of the driver's centre line; a
// car this far back counts as beside; after either, the driver stays aside this long.
constexpr float kOverlap = 2.6f;
constexpr float kBeside = 7;
constexpr float kPassHold = 1.5f;

jl::Vec3 Flat(jl::Vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

void RaceDriver::SetCourse(std::shared_ptr<const Course> course) {
    m_course = std::move(course);
    m_segment = -1;
}

void RaceDriver::Start() {
    m_vehicle = GetComponent<VehicleController>();
    m_body = GetComponent<jl::Rigidbody>();
    MeasureVehicle();
}

// Grip, braking and wheelbase from the vehicle's own data, so one driver suits every vehicle.
void RaceDriver::MeasureVehicle() {
    const auto wheels = gameObject().GetComponentsInChildren<jl::WheelCollider>();
    if (wheels.empty() || !m_vehicle || !m_body) return;
    float friction = 0, radius = 0, front = -1e9f, rear = 1e9f;
    for (const jl::WheelCollider* w : wheels) {
        friction += w->sidewaysFriction;
        radius += w->radius;
        const float z = transform().InverseTransformPoint(w->transform().TransformPoint(w->center)).z;
        front = std::max(front, z);
        rear = std::min(rear, z);
    }
    const auto n = static_cast<float>(wheels.size());
    friction /= n;
    radius /= n;
    m_grip = friction * kGravity;
    const float brakes = m_vehicle->brakeTorque * n / std::max(0.1f, radius) /
                         std::max(1.0f, m_body->mass);
    m_decel = std::min(m_grip, brakes) * brakeShare;
    if (front > rear) m_wheelbase = front - rear;
}

// The highest speed from which every bend within braking reach can still be slowed for.
float RaceDriver::PlanSpeed(float along, float speed) const {
    const RacePath& path = m_course->path;
    const float share = jl::Lerp(gripShareLow, gripShareHigh, skill) * m_pace;
    const float lateral = m_grip * share;
    const float cap = topSpeed * std::min(1.0f, m_pace);
    float allowed = cap;
    const float reach = speed * speed / (2 * m_decel) + kPlanMargin;
    const int first = path.SegmentAt(along);
    const float height = path.PointAt(along).y;
    for (int i = first; i < first + path.size(); ++i) {
        const float d = i == first ? 0 : path.Ahead(along, path.nodeAlong(i));
        if (d > reach) break;
        const float k = path.curvature(i);
        if (k < 1e-4f) continue;
        const float bend = std::sqrt(lateral / k);
        // Downhill, gravity takes a share of the braking; uphill it helps.
        const float slope = d > 1 ? (path.node(i).y - height) / d : 0;
        const float decel = std::max(1.0f, m_decel + kGravity * slope);
        allowed = std::min(allowed, std::sqrt(bend * bend + 2 * decel * d));
    }
    return allowed;
}

// Slows behind the car ahead and moves aside to pass it; stays aside while the other car is
// beside it, so neither turns into the other.
float RaceDriver::AvoidAhead(float allowed, float speed, float dt) {
    m_passHold = std::max(0.0f, m_passHold - dt);
    const jl::GameObject* other = avoid;
    if (other && other->activeInHierarchy()) {
        const jl::Vec3 rel = transform().InverseTransformPoint(other->transform().position());
        const float range = 8 + speed * 1.5f;
        const float side = std::fabs(rel.x);
        const bool ahead = rel.z > 0 && rel.z < range && side < kOverlap + passOffset;
        const bool beside = rel.z > -kBeside && rel.z <= 0 && side < kOverlap + passOffset + 0.5f;
        if (ahead || beside) {
            if (m_offsetGoal == 0 || m_passHold <= 0)  // a new pass: the side away from it
                m_offsetGoal = (rel.x > 0 ? -1.0f : 1.0f) * passOffset;
            m_passHold = kPassHold;
        }
        if (ahead && side < kOverlap) {
            const auto* body = other->GetComponent<jl::Rigidbody>();
            const float aheadSpeed = body ? jl::Dot(body->velocity(), transform().forward()) : 0;
            const float gap = std::max(0.0f, rel.z - 6);
            allowed = std::min(allowed, std::max(0.0f, aheadSpeed) + std::sqrt(2 * m_decel * gap));
        }
    }
    if (m_passHold <= 0) m_offsetGoal = 0;
    m_offset = jl::MoveTowards(m_offset, m_offsetGoal, 2.0f * dt);
    return allowed;
}

// Pure pursuit: the wheel angle whose arc passes through the target.
float RaceDriver::SteerTo(jl::Vec3 target) const {
    const jl::Vec3 to = Flat(target - transform().position());
    const float distance = jl::Magnitude(to);
    if (distance < 0.01f || !m_vehicle) return 0;
    const float alpha = jl::SignedAngle(Flat(transform().forward()), to, jl::kUp) * jl::kDeg2Rad;
    const float wheel = std::atan(2 * m_wheelbase * std::sin(alpha) / distance) * jl::kRad2Deg;
    return jl::Clamp(wheel / std::max(1.0f, m_vehicle->maxSteerAngle), -1.0f, 1.0f);
}

RaceDriver::Command RaceDriver::Drive(float dt) {
    const float speed = m_vehicle->speed();
    float allowed = PlanSpeed(m_along, std::max(0.0f, speed));
    allowed = AvoidAhead(allowed, speed, dt);
    m_planned = allowed;
    const RacePath& path = m_course->path;
    const float lookAhead = std::max(lookAheadMin, speed * lookAheadTime);
    const float aimAlong = m_along + lookAhead;
    const jl::Vec3 aim =
        path.PointAt(aimAlong) + jl::Cross(jl::kUp, path.TangentAt(aimAlong)) * m_offset;
    Command c;
    c.steer = SteerTo(aim);
    const float error = allowed - speed;
    if (error > 1) {
        c.throttle = 1;
    } else if (error > -0.5f) {
        c.throttle = jl::Clamp01(0.4f + 0.6f * error);
    } else {
        c.brake = jl::Clamp(-error / 4, 0.15f, 1.0f);
    }
    return c;
}

// Backs out when stuck; puts itself back on the course when off it, upside down or lost.
void RaceDriver::Recover(float dt, Command& c) {
    const float speed = m_vehicle->speed();
    const bool upsideDown = transform().up().y < 0.3f;
    m_offCourseTimer = (std::fabs(m_lateral) > kOffCourseDistance || upsideDown)
                           ? m_offCourseTimer + dt
                           : 0;
    if (m_course->path.Ahead(m_progressAlong, m_along) < m_course->path.length() / 2 &&
        m_course->path.Ahead(m_progressAlong, m_along) > kProgressDistance) {
        m_progressAlong = m_along;
        m_progressTimer = 0;
    } else {
        m_progressTimer += dt;
    }
    if (m_offCourseTimer > kOffCourseAfter || m_progressTimer > kNoProgressAfter) {
        ResetOntoCourse();
        return;
    }
    if (m_reverseTimer > 0) {
        m_reverseTimer -= dt;
        c.steer = -c.steer;
        c.throttle = -1;
        c.brake = 0;
        return;
    }
    m_stuckTimer = (c.throttle > 0.5f && std::fabs(speed) < 1) ? m_stuckTimer + dt : 0;
    if (m_stuckTimer > kStuckAfter) {
        m_stuckTimer = 0;
        m_reverseTimer = kReverseTime;
        ++reversals;
    }
}

void RaceDriver::ResetOntoCourse() {
    const RacePath& path = m_course->path;
    const jl::Vec3 at = path.PointAt(m_along) + jl::Vec3(0, 0.6f, 0);
    transform().SetPositionAndRotation(at, jl::LookRotation(path.TangentAt(m_along)));
    if (m_body) {
        m_body->SetVelocity(jl::Vec3(0));
        m_body->SetAngularVelocity(jl::Vec3(0));
    }
    m_offCourseTimer = m_progressTimer = m_stuckTimer = m_reverseTimer = 0;
    m_progressAlong = m_along;
    ++resets;
}

void RaceDriver::OnDisable() {
    // The HUD's amounts outlive the scene: leave none held.
    if (throughGameInput)
        GameInput::steerAmount = GameInput::accelAmount = GameInput::brakeAmount = 0;
}

void RaceDriver::FixedUpdate() {
    if (!m_course || !m_course->valid() || !m_vehicle) return;
    const float dt = jl::Time::fixedDeltaTime();
    const RacePath& path = m_course->path;
    const jl::Vec3 position = transform().position();
    const bool lost = m_segment < 0 || jl::Distance(path.PointAt(m_along), position) > 15;
    const RacePath::Projection p = path.Project(position, lost ? -1 : m_segment);
    if (m_segment >= 0 && p.along < m_along - path.length() / 2)  // a new lap of the loop
        m_pace = 1 + jl::Random::Range(-paceVariation, paceVariation);
    if (m_segment < 0) m_progressAlong = p.along;
    m_segment = p.segment;
    m_along = p.along;
    m_lateral = p.lateral - m_offset;
    Command c = Drive(dt);
    Recover(dt, c);
    Apply(c);
}

void RaceDriver::Apply(const Command& c) {
    if (throughGameInput) {
        GameInput::steerAmount = c.steer;
        GameInput::accelAmount = c.throttle;
        GameInput::brakeAmount = c.brake;
        GameInput::handbrakeAmount = 0;
        return;
    }
    m_vehicle->steerInput = c.steer;
    m_vehicle->throttleInput = c.throttle;
    m_vehicle->brakeInput = c.brake;
    m_vehicle->handbrakeInput = 0;
}

void RaceDriver::Reflect(jl::TypeBuilder<RaceDriver>& b) {
    b.Field("skill", &RaceDriver::skill)
        .Field("gripShareLow", &RaceDriver::gripShareLow)
        .Field("gripShareHigh", &RaceDriver::gripShareHigh)
        .Field("brakeShare", &RaceDriver::brakeShare)
        .Field("topSpeed", &RaceDriver::topSpeed)
        .Field("lookAheadMin", &RaceDriver::lookAheadMin)
        .Field("lookAheadTime", &RaceDriver::lookAheadTime)
        .Field("passOffset", &RaceDriver::passOffset)
        .Field("paceVariation", &RaceDriver::paceVariation)
        .Field("throughGameInput", &RaceDriver::throughGameInput)
        .Field("avoid", &RaceDriver::avoid)
        .Field("resets", &RaceDriver::resets)
        .Field("reversals", &RaceDriver::reversals);
}
JL_REGISTER(RaceDriver)
