// The opponent's driver on real physics: it laps the stadium on its own, holds the course, and
// does not run into the player from behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "input/car_input.h"
#include "race_test_util.h"

using namespace race_test;

namespace {

// Out of the way in the infield, held still.
void Park(jl::GameObject& car, jl::Vec3 at, float heading = 0) {
    RaceCourse::Pin(car);
    car.transform().SetPositionAndRotation(at, jl::Euler(0, heading, 0));
}

// The distance of a point from the stadium loop's centre line.
float OffCourse(jl::Vec3 p) {
    const float z = jl::Clamp(p.z, -kStraight / 2, kStraight / 2);
    const float r = jl::Distance(jl::Vec3(p.x, 0, p.z), jl::Vec3(0, 0, z));
    return std::fabs(r - kRadius);
}

TEST(RaceDriver, LapsTheStadiumOnItsOwnAndHoldsTheCourse) {
    RaceCourse course;
    Park(*course.race->player(), {0, 0.3f, 0});
    course.ToGo();
    jl::GameObject& car = *course.race->opponent();
    const ProgressTracker& p = *course.race->opponentProgress();
    float worst = 0;
    for (int i = 0; i < 50 * 120 && p.lapsCompleted < 3; ++i) {
        course.run.Step(1);
        worst = std::max(worst, OffCourse(car.transform().position()));
    }
    course.run.Step(1);
    const LapStatistics& stats = *course.race->opponentStats();
    ASSERT_EQ(p.lapsCompleted, 3);
    ASSERT_EQ(stats.lapTimes.size(), 3u);
    // Flying laps of 451 m: quicker than a steady 12 m/s, slower than the bends allow at 25 m/s.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_LT(stats.lapTimes[i], kLength / 12) << "lap " << i + 1;
        EXPECT_GT(stats.lapTimes[i], kLength / 25) << "lap " << i + 1;
    }
    EXPECT_EQ(course.race->opponentDriver()->resets, 0);
    EXPECT_LT(worst, 5.0f);
}

TEST(RaceDriver, SlowsAndPassesRatherThanRunIntoThePlayer) {
    RaceCourse course;
    course.ToGo();
    jl::GameObject& me = *course.race->player();
    // Stopped with its brakes on in the middle of the east straight, on the path: a bump would
    // shove it.
    me.GetComponent<CarInput>()->SetEnabled(false);
    me.transform().SetPositionAndRotation({kRadius, 0.3f, 0}, jl::Euler(0, 180, 0));
    auto* brakes = me.GetComponent<VehicleController>();
    brakes->brakeInput = brakes->handbrakeInput = 1;
    course.run.StepSeconds(1);
    const jl::Vec3 parked = me.transform().position();
    const ProgressTracker& other = *course.race->opponentProgress();
    float moved = 0;
    for (int i = 0; i < 50 * 60 && other.gatesPassed < 4; ++i) {
        brakes->brakeInput = brakes->handbrakeInput = 1;
        course.run.Step(1);
        moved = std::max(moved, jl::Distance(me.transform().position(), parked));
    }
    EXPECT_GE(other.gatesPassed, 4) << "it never got past";
    EXPECT_LT(moved, 0.05f);
}

}  // namespace
