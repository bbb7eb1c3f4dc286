// The opponent's driver: follows the race path with look-ahead steering, plans its speed from
// the bends ahead (braking in time for each), keeps off the back of the car it must not hit by
// slowing and moving aside to pass, and gets itself free when it is stuck.
//
// Its skill (0 … 1) sets how much of the tyres' grip it uses in the bends; its pace varies a
// little from lap to lap with the game's seeded random numbers. With throughGameInput it drives
// the player's car through the HUD's amounts instead (the autopilot of a race).
#pragma once

#include <memory>

#include "platform/scene.h"

struct Course;
class VehicleController;
namespace jl {
class Rigidbody;
}

class RaceDriver : public jl::Component {
    JL_COMPONENT(RaceDriver, jl::Component)
    float skill = 0.8f;
    float gripShareLow = 0.55f;   // share of the tyres' grip used in bends at skill 0
    float gripShareHigh = 0.85f;  // … and at skill 1
    float brakeShare = 0.6f;      // share of the possible deceleration it plans with
    float topSpeed = 60;          // m/s
    float lookAheadMin = 7;       // metres
    float lookAheadTime = 0.5f;   // seconds of travel
    float passOffset = 3;         // metres it may move off the path to pass
    float paceVariation = 0.02f;  // ± share of pace from lap to lap
    bool throughGameInput = false;
    jl::GameObject* avoid = nullptr;  // the car not to run into from behind
    int resets = 0;                   // times it was put back on the course
    int reversals = 0;                // times it backed out of being stuck

    void SetCourse(std::shared_ptr<const Course> course);
    float plannedSpeed() const { return m_planned; }

protected:
    void Start() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    struct Command {
        float steer = 0, throttle = 0, brake = 0;
    };
    void MeasureVehicle();
    float PlanSpeed(float along, float speed) const;
    float AvoidAhead(float allowed, float speed, float dt);
    float SteerTo(jl::Vec3 target) const;
    Command Drive(float dt);
    void Recover(float dt, Command& c);
    void ResetOntoCourse();
    void Apply(const Command& c);

    std::shared_ptr<const Course> m_course;
    VehicleController* m_vehicle = nullptr;
    jl::Rigidbody* m_body = nullptr;
    int m_segment = -1;
    float m_along = 0;
    float m_lateral = 0;
    float m_wheelbase = 2.8f;
    float m_grip = 9;       // m/s² the tyres hold across
    float m_decel = 6;      // m/s² it plans to brake with
    float m_pace = 1;
    float m_planned = 0;
    float m_offset = 0;     // metres right of the path it aims at
    float m_offsetGoal = 0;
    float m_passHold = 0;   // seconds to stay aside after the car ahead is passed
    float m_stuckTimer = 0;
    float m_reverseTimer = 0;
    float m_offCourseTimer = 0;
    float m_progressTimer = 0;  // seconds without real progress along the course
    float m_progressAlong = 0;
};
