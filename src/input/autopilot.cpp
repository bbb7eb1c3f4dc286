#include "input/autopilot.h"

#include "input/game_input.h"
#include "platform/cmdline.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/vehicle.h"

float Autopilot::SteerTowards(jl::Vec3 position, jl::Vec3 forward, jl::Vec3 aim, float fullLock) {
    const jl::Vec3 flatForward{forward.x, 0, forward.z};
    const jl::Vec3 toAim{aim.x - position.x, 0, aim.z - position.z};
    // Clockwise seen from above (a right turn) is positive about the up axis.
    const float angle = jl::SignedAngle(flatForward, toAim, jl::kUp);
    return jl::Clamp(angle / fullLock, -1.0f, 1.0f);
}

void Autopilot::Start() {
    if (!jl::CommandLine::options().autopilot || route.size() < 2) {
        SetEnabled(false);
        return;
    }
    // Begin on the segment nearest to where the vehicle stands.
    const jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    if (!player) return;
    const jl::Vec3 p = player->transform().position();
    float best = 1e30f;
    for (size_t i = 0; i < route.size(); ++i) {
        const jl::Vec3 a = route[i], b = route[(i + 1) % route.size()];
        const jl::Vec3 ab = b - a;
        const float t = jl::Clamp01(jl::Dot(p - a, ab) / jl::Dot(ab, ab));
        const float d = jl::SqrDistance(p, a + ab * t);
        if (d < best) {
            best = d;
            m_segment = static_cast<int>(i);
        }
    }
}

jl::Vec3 Autopilot::Aim(jl::Vec3 position) {
    const int n = static_cast<int>(route.size());
    auto flat = [](jl::Vec3 v) { return jl::Vec3(v.x, 0, v.z); };
    // Within the look-ahead of the corner the aim moves onto the next side, rounding the corner.
    if (jl::Distance(flat(position), flat(route[(m_segment + 1) % n])) < lookAhead)
        m_segment = (m_segment + 1) % n;
    const jl::Vec3 a = route[m_segment], b = route[(m_segment + 1) % n];
    const jl::Vec3 ab = b - a;
    const float length = jl::Magnitude(ab);
    const float along = jl::Clamp(jl::Dot(position - a, ab) / length + lookAhead, 0.0f, length);
    return a + ab * (along / length);
}

void Autopilot::Update() {
    jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    if (!player) return;
    const jl::Transform& t = player->transform();
    const jl::Vec3 aim = Aim(t.position());
    GameInput::steerAmount = SteerTowards(t.position(), t.forward(), aim, fullLockAngle);

    const jl::Vec3 corner = route[(m_segment + 1) % route.size()];
    const bool nearCorner = jl::Distance(t.position(), corner) < cornerDistance;
    float goal = nearCorner ? cornerSpeed : cruiseSpeed;
    if (HeldAhead(*player, stopDistance)) goal = 0;
    const auto* v = player->GetComponent<VehicleController>();
    const float speed = v ? v->speed() : 0;
    GameInput::accelAmount = speed < goal ? 1.0f : 0.0f;
    GameInput::brakeAmount = goal == 0 || speed > goal + 2 ? 1.0f : 0.0f;
}

bool Autopilot::HeldAhead(const jl::GameObject& vehicle, float distance) {
    const jl::Transform& t = vehicle.transform();
    const jl::Vec3 forward = jl::Normalized({t.forward().x, 0, t.forward().z});
    const jl::Vec3 right = jl::Normalized({t.right().x, 0, t.right().z});
    const jl::Rigidbody* body = vehicle.GetComponent<jl::Rigidbody>();
    for (const float side : {0.0f, -0.8f, 0.8f}) {
        jl::RaycastHit hit;
        const jl::Vec3 from = t.position() + jl::kUp * 1.0f + right * side;
        if (!jl::Physics::Raycast(from, forward, hit, distance, jl::kAllLayers, true, body))
            continue;
        const jl::GameObject& other =
            hit.rigidbody ? hit.rigidbody->gameObject() : hit.collider->gameObject();
        // Only what faces this way counts: a car going the same way, a marker turned towards
        // the traffic it holds (its forward points back along the lane); a car coming the
        // other way round a bend, or a marker for the other lanes, does not.
        const float facing = jl::Dot(other.transform().forward(), forward);
        if (other.CompareTag("Car") && facing > 0.3f) return true;
        if (other.CompareTag("LampuMerah") && facing < -0.3f) return true;
    }
    return false;
}

void Autopilot::Reflect(jl::TypeBuilder<Autopilot>& b) {
    b.Field("route", &Autopilot::route)
        .Field("lookAhead", &Autopilot::lookAhead)
        .Field("cruiseSpeed", &Autopilot::cruiseSpeed)
        .Field("cornerSpeed", &Autopilot::cornerSpeed)
        .Field("cornerDistance", &Autopilot::cornerDistance)
        .Field("fullLockAngle", &Autopilot::fullLockAngle)
        .Field("stopDistance", &Autopilot::stopDistance);
}
JL_REGISTER(Autopilot)
