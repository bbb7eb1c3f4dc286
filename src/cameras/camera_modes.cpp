/*
 * Implements the four view modes that CameraController drives. Initialize finds the components a
 * mode needs, SetViewConfig takes over a vehicle's settings, Reset restarts from the current
 * target, and StepMode writes the camera's pose for the frame. Follow and Orbit add the target
 * offset to the vehicle's position; Driver and Cinematic ignore it. The modes write the same
 * transform, so Follow eases on from wherever the previous mode left the camera.
 */
#include "cameras/camera_modes.h"

#include <cmath>
#include <limits>

#include "cameras/camera_controller.h"
#include "cameras/touch_orbit.h"
#include "cameras/vehicle_view.h"
#include "drive/drive_handle.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/vehicle.h"

namespace {

constexpr float kDriverFieldOfView = 75;

float Fraction(float rate, float dt) {
    return jl::Clamp01(rate * dt);
}

// Pitch as a signed angle, so a camera tilted slightly upwards reads as a small negative pitch
// rather than as nearly 360°.
float SignedPitch(const jl::Transform& t) {
    return jl::DeltaAngle(0, t.eulerAngles().x);
}

}  // namespace

// --- Driver ---------------------------------------------------------------------------------

void CameraAttachTo::Reflect(jl::StructBuilder<CameraAttachTo>& b) {
    b.Field("attachTarget", &CameraAttachTo::attachTarget);
}

void CameraAttachTo::SetViewConfig(VehicleView& view) {
    attachTarget = view.driverView;
    // Has to change together with attachTarget, since StepMode drops an attachTarget whose
    // m_anchor reads null.
    m_anchor = attachTarget ? &attachTarget->gameObject() : nullptr;
}

void CameraAttachTo::Initialize(jl::Transform& self) {
    m_camera = self.gameObject().GetComponentInChildren<jl::Camera>();
    if (attachTarget) m_anchor = &attachTarget->gameObject();
}

void CameraAttachTo::StepMode(jl::Transform& self, jl::Transform* target, jl::Vec3) {
    // Checked before the pointer is used; once the anchor is gone the view falls back to the
    // vehicle's own transform.
    if (attachTarget && !m_anchor) attachTarget = nullptr;
    jl::Transform* anchor = attachTarget ? attachTarget : target;
    if (!anchor) return;
    // Written every step because Cinematic zooms the same camera.
    if (m_camera) m_camera->fieldOfView = kDriverFieldOfView;
    self.SetPositionAndRotation(anchor->position(), anchor->rotation());
}

// --- Follow ---------------------------------------------------------------------------------

void CameraSmoothFollow::Reflect(jl::StructBuilder<CameraSmoothFollow>& b) {
    b.Field("distance", &CameraSmoothFollow::distance)
        .Field("height", &CameraSmoothFollow::height)
        .Field("viewHeightRatio", &CameraSmoothFollow::viewHeightRatio)
        .Field("heightDamping", &CameraSmoothFollow::heightDamping)
        .Field("rotationDamping", &CameraSmoothFollow::rotationDamping)
        .Field("followVelocity", &CameraSmoothFollow::followVelocity)
        .Field("velocityDamping", &CameraSmoothFollow::velocityDamping);
}

void CameraSmoothFollow::SetViewConfig(VehicleView& view) {
    distance = view.viewDistance;
    height = view.viewHeight;
}

void CameraSmoothFollow::Reset(jl::Transform&, jl::Transform* target, jl::Vec3 targetOffset) {
    if (!target) return;
    m_smoothLastPos = target->position() + targetOffset;
    // A slow forward velocity gives the average a heading before the vehicle has moved, yet is
    // small enough for real travel to outweigh it soon.
    m_smoothVelocity = target->forward() * 2.0f;
    m_smoothTargetAngle = target->eulerAngles().y;
}

void CameraSmoothFollow::StepMode(jl::Transform& self, jl::Transform* target,
                                  jl::Vec3 targetOffset) {
    if (!target) return;
    const float dt = jl::Time::deltaTime();
    const jl::Vec3 p = target->position() + targetOffset;
    // A paused frame has no travel to measure.
    if (dt > 0) {
        jl::Vec3 v = (p - m_smoothLastPos) / dt;
        // Climbs and falls must neither count towards the speed threshold nor affect the heading.
        v.y = 0;
        m_smoothLastPos = p;
        // Below walking pace the direction of travel is noise: keep the aim.
        if (jl::Magnitude(v) > 1) {
            m_smoothVelocity += (v - m_smoothVelocity) * Fraction(velocityDamping, dt);
            // Yaw is measured from +z towards +x, hence x first: a velocity of (1, 0, 1) gives 45
            // degrees. It is the direction of travel, so in a long reverse the camera swings round
            // to the vehicle's front.
            m_smoothTargetAngle = std::atan2(m_smoothVelocity.x, m_smoothVelocity.z) * jl::kRad2Deg;
        }
    }
    // Overrides the travel heading with the vehicle's own, also in a paused frame.
    if (!followVelocity) m_smoothTargetAngle = target->eulerAngles().y;

    // Yaw wraps, so it needs an angle interpolation: from 350 to 10 is a turn of 20 degrees, not
    // 340.
    const float yaw =
        jl::LerpAngle(self.eulerAngles().y, m_smoothTargetAngle, Fraction(rotationDamping, dt));
    // Height eases from the camera's present height at its own rate, while the horizontal distance
    // to the vehicle is exact each frame. Bumps are thus softened without the camera falling
    // behind.
    const float h = jl::Lerp(self.position().y, p.y + height, Fraction(heightDamping, dt));
    const jl::Vec3 behind(std::sin(yaw * jl::kDeg2Rad), 0, std::cos(yaw * jl::kDeg2Rad));
    jl::Vec3 pos = p - behind * distance;
    pos.y = h;
    self.SetPosition(pos);
    // Aims above the followed point: height 3 with viewHeightRatio 0.5 looks 1.5 above it.
    self.LookAt(p + jl::Vec3(0, height * viewHeightRatio, 0));
}

// --- Orbit ----------------------------------------------------------------------------------

void CameraMouseOrbit::Reflect(jl::StructBuilder<CameraMouseOrbit>& b) {
    b.Field("distance", &CameraMouseOrbit::distance)
        .Field("distanceMin", &CameraMouseOrbit::distanceMin)
        .Field("distanceMax", &CameraMouseOrbit::distanceMax)
        .Field("velocityX", &CameraMouseOrbit::velocityX)
        .Field("velocityY", &CameraMouseOrbit::velocityY)
        .Field("uiBlocking", &CameraMouseOrbit::uiBlocking);
}

void CameraMouseOrbit::SetViewConfig(VehicleView& view) {
    // Only the goal changes; m_orbitDistance eases towards it in StepMode.
    distance = view.viewDistance;
}

void CameraMouseOrbit::Initialize(jl::Transform& self) {
    controller = self.gameObject().GetComponent<CameraController>();
    m_camera = self.gameObject().GetComponentInChildren<jl::Camera>();
    rotationYAxis = self.eulerAngles().y;
    rotationXAxis = SignedPitch(self);
    m_orbitDistance = distance;
    eventSystem = jl::EventSystem::current();
}

void CameraMouseOrbit::Reset(jl::Transform&, jl::Transform* target, jl::Vec3) {
    if (!target) return;
    // Kept for the collision casts in Place. A null target leaves the old pointer, but StepMode
    // returns on a null target before it gets there.
    m_vehicle = target->gameObject().GetComponent<VehicleController>();
}

void CameraMouseOrbit::StepMode(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) {
    if (!target) return;
    const float dt = jl::Time::deltaTime();
    // The velocities are degrees per frame and come from touches read at the end of the previous
    // step, so a drag shows one frame later.
    rotationYAxis += velocityX;
    rotationXAxis -= velocityY;
    velocityX = jl::Lerp(velocityX, 0, Fraction(5, dt));
    velocityY = jl::Lerp(velocityY, 0, Fraction(5, dt));
    m_orbitDistance = jl::Lerp(m_orbitDistance, distance, Fraction(5, dt));
    // Keeps the camera slightly above the level of the orbit centre and short of straight
    // overhead.
    rotationXAxis = jl::Clamp(rotationXAxis, 2.0f, 80.0f);
    rotation = jl::Euler(rotationXAxis, rotationYAxis, 0);
    self.SetRotation(rotation);
    const jl::Vec3 origin = target->position() + targetOffset;
    self.SetPosition(Place(origin, rotation * jl::kBack));

    // Refreshed just before the touches are read, so they are judged by this frame's pointer.
    // Without an event system the last value stands.
    if (eventSystem) uiBlocking = PointerOverInterface(*eventSystem);
    ReadOrbitTouches({velocityX, velocityY, distance, distanceMin, distanceMax},
                     {.drag = 0.03f, .pinch = 3, .ease = Fraction(1.5f, dt)}, dt, uiBlocking);
}

// Where the camera goes along `back` from the orbit centre: in front of the first obstacle
// when collisions are on, with room for the near plane so the wall is not cut open.
jl::Vec3 CameraMouseOrbit::Place(jl::Vec3 origin, jl::Vec3 back) const {
    const bool collide = m_vehicle && controller && controller->cameraCollisions;
    // The casts are the vehicle's own methods, so a target without a VehicleController orbits
    // without collisions.
    if (!collide) return origin + back * m_orbitDistance;
    const int mask = controller->collisionMask;
    // With no camera there is no near plane to make room for, so a plain ray is enough.
    if (!m_camera) return m_vehicle->Raycast(origin, origin + back * m_orbitDistance, mask);
    const float n = m_camera->nearClipPlane;
    // Half the near plane's height plus a margin of 0.05: a near distance of 0.3 and a field of
    // view of 60 give 0.173 + 0.05, about 0.22.
    const float r = n * std::tan(m_camera->fieldOfView * 0.5f * jl::kDeg2Rad) + 0.05f;
    return origin + back * m_vehicle->SphereCast(origin, back, r, m_orbitDistance - n, mask);
}

// --- Cinematic ------------------------------------------------------------------------------

void CameraCinematic::Reflect(jl::StructBuilder<CameraCinematic>& b) {
    b.Field("gameManager", &CameraCinematic::gameManager);
}

void CameraCinematic::Initialize(jl::Transform& self) {
    m_camera = self.gameObject().GetComponentInChildren<jl::Camera>();
}

void CameraCinematic::EnterMode(jl::Transform&, jl::Transform*, jl::Vec3) {
    // The list is rebuilt on each entry, so points activated or added while the mode runs are
    // picked up the next time it is entered.
    cameraPositions.clear();
    CinematicParent = gameManager ? gameManager->cinematicParent() : nullptr;
    if (!CinematicParent) return;
    CollectPoints(*CinematicParent);
}

// Every active point below the group, at any depth, in hierarchy order.
void CameraCinematic::CollectPoints(jl::Transform& parent) {
    for (int i = 0; i < parent.childCount(); ++i) {
        jl::Transform* child = parent.GetChild(i);
        // Skips the whole branch, since nothing below an inactive object is active in the
        // hierarchy.
        if (!child->gameObject().activeInHierarchy()) continue;
        cameraPositions.push_back(child);
        CollectPoints(*child);
    }
}

float CameraCinematic::FieldOfViewGoal(float distance) {
    // Up to 70 units the ratio is capped at 1 and gives 40 degrees; at 140 it is 0.5 and gives 50,
    // and far away it nears 60. A distance of zero divides to infinity, which is capped to 1 as
    // well.
    return jl::LerpUnclamped(60, 40, jl::Clamp01(70 / distance));
}

void CameraCinematic::StepMode(jl::Transform& self, jl::Transform* target, jl::Vec3) {
    if (!target) return;
    jl::Transform* point = GetClosestCameraPosition(*target);
    if (!point) return;
    // Moved first, because both the aim and the zoom distance below are taken from the new
    // position.
    self.SetPosition(point->position());
    self.LookAt(target->position());
    if (!m_camera) return;
    const float goal = FieldOfViewGoal(jl::Distance(target->position(), self.position()));
    // Unscaled: the zoom keeps easing while the game is paused.
    m_camera->fieldOfView =
        jl::Lerp(m_camera->fieldOfView, goal, jl::Clamp01(jl::Time::unscaledDeltaTime()));
}

jl::Transform* CameraCinematic::GetClosestCameraPosition(jl::Transform& target) {
    float best = std::numeric_limits<float>::infinity();
    const jl::Vec3 at = target.position();
    for (jl::Transform* p : cameraPositions) {
        // Squared distances sort the same way as real ones and save the root.
        const float d = jl::SqrDistance(p->position(), at);
        // Strictly less, so of two equally near points the earlier in the hierarchy wins and the
        // view does not flip between them.
        if (d < best) {
            best = d;
            closestPosition = p;
        }
    }
    return closestPosition;
}
