// The platform's vehicle pieces, on the wheel colliders of platform/physics.h:
//  - VehicleController: the vehicle physics component of the player's vehicle;
//  - VehicleAudio: its engine sound, carrying the game's Finish and Laut flags;
//  - CarDrive: the car drive component of four-wheeled traffic cars.
//
// A vehicle template (see assets/test/physics/car.json) carries on its root: the tag, a
// Rigidbody (its mass is the vehicle's), a BoxCollider for the body, the components below; and
// four children with a WheelCollider each, in the order front left, front right, rear left, rear
// right. Wheels whose position lies ahead of the body's origin (local z > 0) steer; with
// RearWheel drive the others are driven. The vehicle's feel is its data: mass, torque curve,
// gears, brakes, and each wheel's spring, damper and friction (its grip).
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace jl {
class AudioClip;
class AudioSource;
}  // namespace jl

enum class DriveType { FrontWheel, RearWheel, AllWheel };
JL_ENUM_NAMES(DriveType, "FrontWheel", "RearWheel", "AllWheel")

// Simulates the player's vehicle each physics step from its four inputs. Inputs written outside
// the physics steps (the parking brake and a held brake write every frame) hold through the next
// frame's steps even when an input component writes a lower value in those steps, so a parking
// brake holds whatever order the writers run in.
class VehicleController : public jl::Component {
    JL_COMPONENT(VehicleController, jl::Component)
    // --- inputs ---
    float steerInput = 0;  // −1…1, positive right
    float throttleInput =
        0;  // −1…1, negative drives backwards (brakes first while rolling forward)
    float brakeInput = 0;      // 0…1
    float handbrakeInput = 0;  // 0…1, rear wheels

    // --- settings ---
    float maxSteerAngle = 35;  // degrees at full lock
    float steerSpeed = 300;    // degrees per second the wheels turn towards the input
    // Engine torque (N·m, y) over engine speed (rpm, x), linear between points; the engine
    // idles at idleRPM and is cut off at maxRPM.
    std::vector<jl::Vec2> torqueCurve{{800, 150}, {2500, 200}, {4200, 220}, {6500, 170}};
    float idleRPM = 800;
    float maxRPM = 6500;
    float engineBraking = 40;  // N·m at maxRPM with the throttle closed, falling with rpm
    std::vector<float> gearRatios{3.5f, 2.1f, 1.45f, 1.1f, 0.9f, 0.75f};
    float reverseRatio = 3.4f;
    float maxReverseSpeed = 5.5f;  // m/s (about 20 km/h): the engine drives backwards no faster
    float finalDriveRatio = 3.7f;
    float drivetrainEfficiency = 0.9f;
    float shiftUpRPM = 5800;
    float shiftDownRPM = 2200;
    float shiftTime = 0.25f;  // seconds without drive while the gearbox changes gear
    DriveType driveType = DriveType::RearWheel;
    float brakeTorque = 2500;                // N·m per wheel at full brake
    float handbrakeTorque = 4000;            // N·m per rear wheel at full handbrake
    float airDrag = 0.8f;                    // N per (m/s)² against the motion
    float antiRoll = 8000;                   // N/m between the two wheels of an axle
    std::vector<jl::WheelCollider*> wheels;  // empty: every wheel collider below the vehicle

    // --- outputs ---
    float speed() const;                          // signed forward speed, m/s
    float steerAngle() const { return m_steer; }  // degrees, current wheel angle
    float engineRPM() const { return m_rpm; }
    int gear() const { return m_gear; }         // −1 reverse, 0 neutral, 1…
    bool isGrounded() const;                    // any wheel touches the ground
    float throttle() const { return m_drive; }  // 0…1 the engine is asked for now

    // Casts that skip the vehicle's own colliders (the orbit camera's). SphereCast returns the
    // distance to the first hit, or maxDistance; Raycast the first hit point, or `to`.
    float SphereCast(jl::Vec3 origin, jl::Vec3 direction, float radius, float maxDistance,
                     int layerMask) const;
    jl::Vec3 Raycast(jl::Vec3 from, jl::Vec3 to, int layerMask) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void FrameStart();
    void Step(float dt);
    void FindWheels();
    float EngineTorque(float rpm) const;
    float ReverseGovernor(float speed) const;
    void AntiRoll();

    jl::Rigidbody* m_body = nullptr;
    std::vector<jl::WheelCollider*> m_wheels;
    std::vector<jl::WheelCollider*> m_driven;  // this step's driven wheels (kept for capacity)
    float m_steer = 0;
    float m_rpm = 0;
    int m_gear = 0;
    float m_drive = 0;
    float m_shiftTimer = 0;
    float m_heldBrake = 0;
    float m_heldHandbrake = 0;
};

// Engine sound of the vehicle: pitch follows engine speed, volume the throttle and engine speed.
// With an engineClip it plays a looped AudioSource on the vehicle (its own, or one it adds);
// without one, pitch() and volume() still say what it would play.
class VehicleAudio : public jl::Component {
    JL_COMPONENT(VehicleAudio, jl::Component)
    bool Finish = false;  // no part of the vehicle sets it
    bool Laut = false;    // set when the vehicle enters a trigger volume tagged "Laut"
    jl::AudioClip* engineClip = nullptr;
    float minPitch = 0.6f;   // at idle
    float maxPitch = 2.0f;   // at maxRPM
    float minVolume = 0.3f;  // idling, throttle closed
    float maxVolume = 1.0f;  // full throttle at maxRPM

    float engineRPM() const;
    int gear() const;
    float pitch() const { return m_pitch; }
    float volume() const { return m_volume; }
    jl::AudioSource* source() const { return m_source; }

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(jl::Collider& other) override;

private:
    VehicleController* m_vehicle = nullptr;
    jl::AudioSource* m_source = nullptr;
    float m_pitch = 0.6f;
    float m_volume = 0.3f;
};

// The car drive of traffic cars: a push forward from one Move call a frame, with its own drive
// torque, top-speed cap, downforce and traction control.
class CarDrive : public jl::Component {
    JL_COMPONENT(CarDrive, jl::Component)
    float maxSteerAngle = 0;               // degrees; traffic drivers steer the wheels themselves
    float fullTorqueOverAllWheels = 1600;  // N·m shared by the wheels
    float brakeTorque = 3000;              // N·m per wheel at full footbrake
    float maxHandbrakeTorque = 8000;       // N·m per rear wheel
    float topSpeed = 30;                   // m/s; no drive above, and the speed is capped to it
    float downforce = 60;                  // N per m/s of speed, pressing the car onto its wheels
    float tractionControl = 1;  // 0…1: share of the torque withdrawn while a wheel spins
    float slipLimit = 0.3f;     // forward slip above which traction control acts

    // Each input is clamped: throttle 0…1 (so any speed limit of 1 m/s or more is full throttle),
    // footbrake 0…1, handbrake 0…1 (rear wheels), steering −1…1 (× maxSteerAngle on the first
    // two wheels). Drive and brakes hold until the next call.
    void Move(float throttle, float footbrake, float handbrake, float steering);
    float speed() const;  // signed forward speed, m/s
    float currentTorque() const { return m_torque; }
    const std::vector<jl::WheelCollider*>& wheels() const { return m_wheels; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Step(float dt);
    void ApplyDrive();

    jl::Rigidbody* m_body = nullptr;
    std::vector<jl::WheelCollider*> m_wheels;
    float m_throttle = 0;
    float m_footbrake = 0;
    float m_handbrake = 0;
    float m_torque = 0;
    bool m_started = false;
};
