// The driving camera's modes: plain objects held by CameraController, which calls them in its
// late step. Each mode keeps its own state, so switching back resumes where it left off.
#pragma once

#include <vector>

#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

class CameraController;
class DriveHandle;
class VehicleController;
class VehicleView;

// Every operation does nothing unless a mode overrides it. self is the camera's transform,
// target the followed vehicle, targetOffset the world-space offset added to its position.
class CameraMode {
public:
    virtual ~CameraMode() = default;
    virtual void SetViewConfig(VehicleView& view) {}
    virtual void Initialize(jl::Transform& self) {}
    virtual void EnterMode(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) {}
    virtual void Reset(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) {}
    virtual void StepMode(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) {}
    virtual void LeaveMode(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) {}
};

// Driver: the camera sits exactly on the vehicle's driver-eye anchor.
class CameraAttachTo : public CameraMode {
public:
    jl::Transform* attachTarget = nullptr;
    jl::Camera* m_camera = nullptr;

    static void Reflect(jl::StructBuilder<CameraAttachTo>& b);
    void SetViewConfig(VehicleView& view) override;
    void Initialize(jl::Transform& self) override;
    void StepMode(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) override;

private:
    // The anchor belongs to the vehicle, which may be destroyed while the camera lives on.
    jl::Weak<jl::GameObject> m_anchor;
};

// Follow: a chase view that swings round behind the direction of travel.
class CameraSmoothFollow : public CameraMode {
public:
    float distance = 10;
    float height = 5;
    float viewHeightRatio = 0.5f;
    float heightDamping = 2;
    float rotationDamping = 3;
    bool followVelocity = true;
    float velocityDamping = 5;
    jl::Vec3 m_smoothLastPos{0};
    jl::Vec3 m_smoothVelocity{0};
    float m_smoothTargetAngle = 0;

    static void Reflect(jl::StructBuilder<CameraSmoothFollow>& b);
    void SetViewConfig(VehicleView& view) override;
    void Reset(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) override;
    void StepMode(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) override;
};

// Orbit: dragged round the vehicle with a decaying spin, pinched nearer or farther, stopped in
// front of walls.
class CameraMouseOrbit : public CameraMode {
public:
    CameraController* controller = nullptr;
    float distance = 10;
    VehicleController* m_vehicle = nullptr;
    jl::Camera* m_camera = nullptr;
    float distanceMin = 3;
    float distanceMax = 50;
    float rotationYAxis = 0;
    float rotationXAxis = 0;
    float m_orbitDistance = 10;
    jl::Quat rotation = jl::kIdentity;
    float velocityX = 0;
    float velocityY = 0;
    jl::EventSystem* eventSystem = nullptr;
    bool uiBlocking = false;

    static void Reflect(jl::StructBuilder<CameraMouseOrbit>& b);
    void SetViewConfig(VehicleView& view) override;
    void Initialize(jl::Transform& self) override;
    void Reset(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) override;
    void StepMode(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) override;

private:
    jl::Vec3 Place(jl::Vec3 origin, jl::Vec3 back) const;
};

// Cinematic: jumps to the roadside point nearest the vehicle and zooms with the distance.
class CameraCinematic : public CameraMode {
public:
    jl::Camera* m_camera = nullptr;
    DriveHandle* gameManager = nullptr;
    jl::Transform* CinematicParent = nullptr;
    std::vector<jl::Transform*> cameraPositions;
    jl::Transform* closestPosition = nullptr;

    static void Reflect(jl::StructBuilder<CameraCinematic>& b);
    void Initialize(jl::Transform& self) override;
    void EnterMode(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) override;
    void StepMode(jl::Transform& self, jl::Transform* target, jl::Vec3 targetOffset) override;
    jl::Transform* GetClosestCameraPosition(jl::Transform& target);

    // Field of view the camera eases towards for a vehicle this far away.
    static float FieldOfViewGoal(float distance);

private:
    void CollectPoints(jl::Transform& parent);
};
