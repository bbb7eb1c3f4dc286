/*
 * Splits the work over the frame. Update points target at the object tagged "Player"; LateUpdate
 * compares target and mode with m_prevTarget and m_prevMode, handles a change, then steps the
 * active mode. The button operations and the start option only write mode, so leaving the old mode
 * and entering the new one happens in LateUpdate. currentMode() indexes by m_prevMode, the mode
 * already entered, not the one requested. OnEnable has to come first, because it fills m_transform
 * and m_cameraModes, which the rest relies on.
 */
#include "cameras/camera_controller.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "cameras/vehicle_view.h"
#include "input/bindings.h"
#include "platform/cmdline.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {
// Must match the entries of ModeEnum, the size of m_cameraModes and the names in kNames, which are
// all indexed by the same number.
constexpr int kModeCount = 4;

bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // tolower is undefined for negative values, which a plain char can hold, hence the casts
        // to unsigned char.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

void CameraController::Reflect(jl::TypeBuilder<CameraController>& b) {
    b.Field("mode", &CameraController::mode)
        .Field("target", &CameraController::target)
        .Field("followCenterOfMass", &CameraController::followCenterOfMass)
        .Field("Driver", &CameraController::Driver)
        .Field("Cinematic", &CameraController::Cinematic)
        .Field("Follow", &CameraController::Follow)
        .Field("Orbit", &CameraController::Orbit)
        .Field("Spion", &CameraController::Spion)
        .Field("CameraLooks", &CameraController::CameraLooks)
        .Field("modeBanner", &CameraController::modeBanner)
        .Field("modeLabel", &CameraController::modeLabel)
        .Field("labelSeconds", &CameraController::labelSeconds)
        .Field("cameraCollisions", &CameraController::cameraCollisions)
        .Field("collisionMask", &CameraController::collisionMask);
    b.Method("NextCameraMode", &CameraController::NextCameraMode)
        .Method("CameraSopir", &CameraController::CameraSopir)
        .Method("CameraFollow", &CameraController::CameraFollow)
        .Method("CameraOrbit", &CameraController::CameraOrbit)
        .Method("ResetCamera", &CameraController::ResetCamera)
        .Method("AdquireTarget", &CameraController::AdquireTarget)
        .Method("ComputeTargetOffset", &CameraController::ComputeTargetOffset);
}
JL_REGISTER(CameraController)

void CameraController::OnEnable() {
    m_transform = &transform();
    // In the order of ModeEnum, since the enum value is the index. The members are declared in
    // another order: Cinematic comes second there but is index 3 here.
    m_cameraModes = {&Driver, &Follow, &Orbit, &Cinematic};
    for (CameraMode* m : m_cameraModes) m->Initialize(*m_transform);
    // Needs the mode list filled, as it hands the vehicle's view settings to each mode in it.
    AdquireTarget();
    ComputeTargetOffset();
    m_prevTarget = target;
    // Set before currentMode() is used below, so that the configured mode is entered. LateUpdate
    // then sees no difference and shows no mode name for the initial mode.
    m_prevMode = static_cast<int>(mode);
    currentMode().EnterMode(*m_transform, target, m_targetOffset);
    currentMode().Reset(*m_transform, target, m_targetOffset);
}

void CameraController::Start() {
    if (jl::GameObject* player = jl::GameObject::FindWithTag("Player"))
        target = &player->transform();
    if (jl::GameObject* mirror = jl::GameObject::FindWithTag("Spion")) Spion = mirror;
    m_spion = Spion;
    // Hidden before the start option is applied, because "--camera Driver" shows it again; the
    // other order would undo that.
    if (Spion) Spion->SetActive(false);
    ApplyStartOption();
}

void CameraController::Update() {
    // The player's vehicle can change (another car, a walk on the ferry). Asking the scene walks
    // every object, so the last answer stands while it still holds.
    jl::GameObject* player = m_player.get();
    if (!player || player->destroyed() || !player->activeInHierarchy() ||
        !player->CompareTag("Player")) {
        player = jl::GameObject::FindWithTag("Player");
        m_player = player;
    }
    // Without a player the old target stays; LateUpdate drops it once its object is gone.
    if (player) target = &player->transform();
}

void CameraController::LateUpdate() {
    if (target != m_prevTarget) {
        AdquireTarget();
        m_prevTarget = target;
    } else if (target && !m_targetObject) {
        // The vehicle went without a successor: forget it rather than follow freed memory.
        target = m_prevTarget = nullptr;
        // With target null this clears m_body too, so the offset computed next is zero.
        AdquireTarget();
    }
    // Follows AdquireTarget, which sets the local offset and m_body it reads, and runs each frame
    // because the offset turns with the vehicle.
    ComputeTargetOffset();
    // Read before the mode comparison, so a press takes effect in the same frame.
    if (bindings::Pressed(Action::Camera) || jl::Input::GetKeyDown("joystick 1 button 10") ||
        jl::Input::GetKeyDown("joystick 2 button 7"))
        NextCameraMode();
    if (static_cast<int>(mode) != m_prevMode) {
        // m_prevMode still names the old mode here, so the old mode gets LeaveMode; the assignment
        // below makes currentMode() the new one for EnterMode and Reset.
        currentMode().LeaveMode(*m_transform, target, m_targetOffset);
        m_prevMode = static_cast<int>(mode);
        currentMode().EnterMode(*m_transform, target, m_targetOffset);
        currentMode().Reset(*m_transform, target, m_targetOffset);
        ShowModeName();
    }
    currentMode().StepMode(*m_transform, target, m_targetOffset);
    HideModeNameWhenDue();
}

void CameraController::ShowModeName() {
    if (!modeLabel) return;
    static constexpr const char* kNames[kModeCount] = {"Cab view", "Chase view", "Orbit view",
                                                       "Cinematic view"};
    modeLabel->text = kNames[m_prevMode];
    Banner()->SetActive(true);
    // For example, shown at 10.0 with labelSeconds 1.5, the name goes in the first frame at or
    // after 11.5, even if the game is paused, as the clock is unscaled.
    m_labelUntil = jl::Time::unscaledTime() + labelSeconds;
}

void CameraController::HideModeNameWhenDue() {
    if (modeLabel && jl::Time::unscaledTime() >= m_labelUntil && Banner()->activeSelf())
        Banner()->SetActive(false);
}

// Callers check modeLabel first: without a modeBanner it is dereferenced here.
jl::GameObject* CameraController::Banner() const {
    return modeBanner ? modeBanner : &modeLabel->gameObject();
}

void CameraController::OnDisable() {
    currentMode().LeaveMode(*m_transform, target, m_targetOffset);
}

void CameraController::NextCameraMode() {
    if (!enabled()) return;
    // Wraps round: Cinematic is 3, and (3 + 1) % 4 gives 0, Driver.
    mode = static_cast<ModeEnum>((static_cast<int>(mode) + 1) % kModeCount);
    ShowMirror(mode == ModeEnum::Driver);
}

void CameraController::CameraSopir() {
    mode = ModeEnum::Driver;
}

void CameraController::CameraFollow() {
    mode = ModeEnum::Follow;
}

void CameraController::CameraOrbit() {
    mode = ModeEnum::Orbit;
    ShowMirror(false);
}

void CameraController::ResetCamera() {
    // m_transform is null until OnEnable has run, and the mode list is still empty then, so
    // currentMode() could not be used.
    if (!enabled() || !m_transform) return;
    currentMode().Reset(*m_transform, target, m_targetOffset);
}

void CameraController::SetViewConfig(VehicleView& view) {
    // Inactive modes get the settings too, so a later switch already has this vehicle's distances.
    // Entries are null before OnEnable.
    for (CameraMode* m : m_cameraModes)
        if (m) m->SetViewConfig(view);
}

void CameraController::AdquireTarget() {
    m_targetObject = target ? &target->gameObject() : nullptr;
    if (target)
        if (VehicleView* view = target->gameObject().GetComponent<VehicleView>())
            SetViewConfig(*view);
    if (followCenterOfMass && target) {
        m_targetRigidbody = target->gameObject().GetComponent<jl::Rigidbody>();
        // The centre of mass is in the vehicle's own axes; ComputeTargetOffset turns it into world
        // axes. A target without a Rigidbody is followed at its origin.
        m_localTargetOffset = m_targetRigidbody ? m_targetRigidbody->centerOfMass : jl::Vec3(0);
    } else {
        m_targetRigidbody = nullptr;
    }
    m_body = m_targetRigidbody;
    // Restarts the active mode on the new vehicle; otherwise Follow would take the jump between
    // two vehicles for a very high speed.
    ResetCamera();
}

void CameraController::ComputeTargetOffset() {
    if (followCenterOfMass && target && m_body)
        m_targetOffset = target->TransformDirection(m_localTargetOffset);
    else
        m_targetOffset = jl::Vec3(0);
}

void CameraController::ShowMirror(bool show) {
    // Goes through the weak reference taken in Start rather than Spion, so a destroyed mirror is
    // skipped.
    if (jl::GameObject* mirror = m_spion.get()) mirror->SetActive(show);
    if (CameraLooks) CameraLooks->SetActive(show);
}

// Captures and demos pick the mode on the command line ("--camera Driver"); entering the
// driver's seat this way shows the mirror and look controls as the camera button does.
void CameraController::ApplyStartOption() {
    const std::string& name = jl::CommandLine::options().camera;
    if (name.empty()) return;
    const auto& names = jl::EnumNames<ModeEnum>::names;
    // The index doubles as the enum value, so the names have to stand in enum order. Case is
    // ignored: "orbit" gives 2, Orbit.
    for (int i = 0; i < kModeCount; ++i) {
        if (!SameName(name, names[i])) continue;
        mode = static_cast<ModeEnum>(i);
        ShowMirror(mode == ModeEnum::Driver);
        return;
    }
    // An unknown name leaves the mode as configured.
    jl::LogWarning("Unknown camera mode \"{}\": use Driver, Follow, Orbit or Cinematic", name);
}
