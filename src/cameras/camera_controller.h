// The driving scene's main camera: follows the player's vehicle in one of four modes, cycled
// with the camera button, the key C or a joystick button, and places itself after all other
// per-frame work so it sees the vehicle's final pose of the frame. A change of mode shows the
// new mode's name on modeLabel, with modeBanner (its backdrop) shown for labelSeconds.
#pragma once

#include <array>

#include "cameras/camera_modes.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui.h"

enum class ModeEnum { Driver, Follow, Orbit, Cinematic };
JL_ENUM_NAMES(ModeEnum, "Driver", "Follow", "Orbit", "Cinematic")

class CameraController : public jl::Component {
    JL_COMPONENT(CameraController, jl::Component)
    ModeEnum mode = ModeEnum::Follow;
    jl::Transform* target = nullptr;
    bool followCenterOfMass = true;
    CameraAttachTo Driver;
    CameraCinematic Cinematic;
    CameraSmoothFollow Follow;
    CameraMouseOrbit Orbit;
    jl::GameObject* Spion = nullptr;
    jl::GameObject* CameraLooks = nullptr;
    jl::GameObject* modeBanner = nullptr;  // null: the label's own object
    jl::Text* modeLabel = nullptr;
    float labelSeconds = 1.5f;  // unscaled
    bool cameraCollisions = true;
    int collisionMask = jl::kDefaultRaycastLayers;
    jl::Transform* m_transform = nullptr;
    int m_prevMode = 0;
    std::array<CameraMode*, 4> m_cameraModes{};
    jl::Transform* m_prevTarget = nullptr;
    jl::Rigidbody* m_targetRigidbody = nullptr;
    jl::Vec3 m_localTargetOffset{0};
    jl::Vec3 m_targetOffset{0};

    void NextCameraMode();
    void CameraSopir();
    void CameraFollow();
    void CameraOrbit();
    void ResetCamera();
    void SetViewConfig(VehicleView& view);
    void AdquireTarget();
    void ComputeTargetOffset();

    CameraMode& currentMode() { return *m_cameraModes[m_prevMode]; }

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void ShowMirror(bool show);
    void ShowModeName();
    void HideModeNameWhenDue();
    jl::GameObject* Banner() const;
    void ApplyStartOption();

    // The vehicle may be destroyed while the camera lives on: these read null then.
    jl::Weak<jl::GameObject> m_targetObject;
    jl::Weak<jl::GameObject> m_spion;
    jl::Weak<jl::GameObject> m_player;  // the object tagged "Player" when last asked
    jl::Weak<jl::Rigidbody> m_body;
    float m_labelUntil = 0;  // unscaled time
};
