// Progress tracking of one racer: which gate it must pass next, how many it has passed in order,
// the laps that made, whether it drives the wrong way and how far it is from the next gate.
//
// A gate counts only when it is the next one and is crossed forward. Crossing the gate passed
// last backwards takes it back, so a racer that reverses over the finish line must cross it
// forward again, and that crossing completes no second lap: a lap completes only when the gates
// passed in order first reach one more whole loop. Skipping a gate (cutting the course) stops
// all counting until the racer goes back for it. A jump of more than kJumpDistance in one frame
// (a teleport, a reset onto the course) crosses nothing.
#pragma once

#include <memory>
#include <vector>

#include "platform/scene.h"
#include "race/checkpoint.h"
#include "race/race_path.h"

struct Course {
    RacePath path;
    std::vector<Gate> gates;     // gate 0 is the finish line
    std::vector<float> gateAlong;  // where each gate meets the path

    Course(RacePath p, std::vector<Gate> g);
    bool valid() const { return path.valid() && !gates.empty(); }
};

class ProgressTracker : public jl::Component {
    JL_COMPONENT(ProgressTracker, jl::Component)
    static constexpr float kJumpDistance = 25;

    int nextGate = 0;
    int gatesPassed = 0;     // net, in order, since the start
    int lapsCompleted = 0;   // never goes down
    bool wrongWay = false;
    bool missedGate = false;  // crossed a later gate while one before it is still to pass

    void SetCourse(std::shared_ptr<const Course> course);
    const Course* course() const { return m_course.get(); }
    // Game time at which the last lap was completed, interpolated between frames.
    double lastLapTime = 0;

    // Ordering of racers: gates passed, then the distance still to the next gate.
    float DistanceToNextGate() const;
    double Progress() const;  // gates passed + the fraction covered towards the next one
    float along() const { return m_projection.along; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Track(jl::Vec3 from, jl::Vec3 to, double fromTime, double toTime);
    void UpdateWrongWay(jl::Vec3 position, float dt);

    std::shared_ptr<const Course> m_course;
    RacePath::Projection m_projection;
    jl::Vec3 m_last{0};
    double m_lastTime = 0;
    bool m_hasLast = false;
    float m_wrongTimer = 0;
    float m_rightTimer = 0;
};
