// Checkpoints in order, laps and places, with the player's real car moved round the stadium
// course through the engine's frames.
#include <gtest/gtest.h>

#include <functional>

#include "race_test_util.h"

using namespace race_test;

namespace {

// Moves the player's car, and in the place tests the opponent's too, over the gates in a chosen
// order, then compares the tracker's counters, the rank and the display texts with what that route
// should give. Each test builds its own course, runs the countdown out with ToGo and pins the cars
// it moves, so a car stands exactly where the test puts it, with one engine frame per position.
// Distances are metres along the loop from the finish line: the grid slots lie at -10 and -18, and
// a lap is about 451.
const float kL = kLength;
// The north gate is at about 112.8 (50 + 62.8) and the east gate at about 225.7 (100 + 125.7).
const float kG1 = kGateAlong[1], kG2 = kGateAlong[2];

// What a drive from the grid must leave in the tracker. The start crossing counts as a gate, so n
// full laps give 1 + 4n gates: 1, 5, 9. After the line the next gate is 1, not 0.
struct CheckpointCase {
    const char* name;
    std::function<void(RaceCourse&, jl::GameObject&)> drive;
    int gatesPassed, laps, nextGate;
    bool missed;
};

// Round the east checkpoint (40, 0, 0) outside its gate, from before it to after it, and back.
const std::vector<jl::Vec3> kRoundEastGate = {{56, 0, 8}, {56, 0, -8}, {40, 0, -15}};
// Ends at z = 15, the same spot as kG2 - 15 along the loop, so a Glide can carry on from there
// without a jump.
const std::vector<jl::Vec3> kBackRoundEastGate = {{56, 0, -8}, {56, 0, 8}, {40, 0, 15}};

const CheckpointCase kCheckpointCases[] = {
    {"TheStartCrossingBeginsLapOne", [](RaceCourse& r, jl::GameObject& c) { r.Glide(c, -10, 20); },
     1, 0, 1, false},
    {"AFullLapInOrderCounts", [](RaceCourse& r, jl::GameObject& c) { r.Glide(c, -10, kL + 5); },
     5, 1, 1, false},
    {"TwoLaps", [](RaceCourse& r, jl::GameObject& c) { r.Glide(c, -10, 2 * kL + 5); }, 9, 2, 1,
     false},
    {"SkippingACheckpointCountsNoLap",
     [](RaceCourse& r, jl::GameObject& c) {
         r.Glide(c, -10, kG2 - 15);
         r.Through(c, kRoundEastGate);
         // The south gate and the line are crossed here out of order, so the count stays at 2 and
         // gate 2 is still the one due.
         r.Glide(c, kG2 + 15, kL + 5);
     },
     2, 0, 2, true},
    {"GoingBackForTheSkippedCheckpointCountsAgain",
     [](RaceCourse& r, jl::GameObject& c) {
         r.Glide(c, -10, kG2 - 15);
         r.Through(c, kRoundEastGate);
         r.Through(c, kBackRoundEastGate);
         r.Glide(c, kG2 - 15, kL + 5);
     },
     5, 1, 1, false},
    {"ReversingOverTheLineAfterALapCountsNoSecondLap",
     [](RaceCourse& r, jl::GameObject& c) {
         r.Glide(c, -10, kL + 5);
         r.Glide(c, kL + 5, kL - 5);
         r.Glide(c, kL - 5, kL + 5);
     },
     5, 1, 1, false},
    {"ReversingOverACheckpointTakesItBack",
     [](RaceCourse& r, jl::GameObject& c) {
         r.Glide(c, -10, kG1 + 10);
         r.Glide(c, kG1 + 10, kG1 - 10);
     },
     1, 0, 1, false},
    {"DrivingTheCourseBackwardsCountsNothing",
     [](RaceCourse& r, jl::GameObject& c) { r.Glide(c, -10, -kL - 10); }, 0, 0, 0, false},
    {"CrossingTheLineBackwardsThenForwardsStartsTheLapOnce",
     [](RaceCourse& r, jl::GameObject& c) {
         r.Glide(c, -10, 5);
         r.Glide(c, 5, -5);
         // Driven from behind the line again, so the total must be that of one clean lap, with no
         // extra gate from the first crossing.
         r.Glide(c, -5, kL + 5);
     },
     5, 1, 1, false},
    {"ATeleportPastACheckpointIsNoPass",
     [](RaceCourse& r, jl::GameObject& c) {
         // Stops 12 m before the north gate. The next Glide first places the car 32 m past it: 44
         // m along the bend, about 42 m straight across.
         r.Glide(c, -10, kG1 - 12);
         r.Glide(c, kG1 + 30, kG1 + 40);  // its first frame is a jump of 42 m
     },
     1, 0, 1, false},
};

class Checkpoints : public ::testing::TestWithParam<CheckpointCase> {};

TEST_P(Checkpoints, CountOnlyInOrderAndForwards) {
    const CheckpointCase& c = GetParam();
    RaceCourse course;
    course.ToGo();
    jl::GameObject& car = *course.race->player();
    RaceCourse::Pin(car);
    c.drive(course, car);
    const ProgressTracker& p = *course.race->playerProgress();
    EXPECT_EQ(p.gatesPassed, c.gatesPassed);
    EXPECT_EQ(p.lapsCompleted, c.laps);
    EXPECT_EQ(p.nextGate, c.nextGate);
    EXPECT_EQ(p.missedGate, c.missed);
    // Lap times are kept apart from the tracker's counters, so both must agree on the number of
    // laps.
    EXPECT_EQ(static_cast<int>(course.race->playerStats()->lapTimes.size()), c.laps);
}

INSTANTIATE_TEST_SUITE_P(Race, Checkpoints, ::testing::ValuesIn(kCheckpointCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Places: gates passed first, then the distance still to the next gate.
struct PlaceCase {
    const char* name;
    float playerTo, opponentTo;  // along the loop, both from the grid
    int rank;
};

// Up to 40 m both cars have passed just the line, so distance decides. At kL + 30 a car has 5
// gates against 1 and leads, though it stands 10 m behind the other on the road.
const PlaceCase kPlaceCases[] = {
    {"AheadOnTheFirstStraight", 40, 20, 1},
    {"BehindOnTheFirstStraight", 20, 40, 2},
    {"OneCheckpointMorePassed", kG1 + 2, kG1 - 2, 1},
    {"OneCheckpointFewerPassed", kG1 - 2, kG1 + 2, 2},
    {"ALapAheadThoughNearerTheLineBehind", kL + 30, 40, 1},
    {"ALapBehind", 40, kL + 30, 2},
};

class Places : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Places, FollowLapCheckpointAndDistance) {
    const PlaceCase& c = GetParam();
    RaceCourse course;
    course.ToGo();
    jl::GameObject& me = *course.race->player();
    jl::GameObject& other = *course.race->opponent();
    RaceCourse::Pin(me);
    RaceCourse::Pin(other);
    course.Glide(me, -10, c.playerTo);
    course.Glide(other, -18, c.opponentTo);
    // One more frame with both cars in their final places before the rank and its text are read.
    course.run.Step(1);
    EXPECT_EQ(course.race->playerRank, c.rank);
    EXPECT_EQ(drive_test::Find<jl::Text>("posText")->text, c.rank == 1 ? "1st/2" : "2nd/2");
}

INSTANTIATE_TEST_SUITE_P(Race, Places, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RaceProgress, OvertakingChangesThePlace) {
    RaceCourse course;
    course.ToGo();
    jl::GameObject& me = *course.race->player();
    jl::GameObject& other = *course.race->opponent();
    RaceCourse::Pin(me);
    RaceCourse::Pin(other);
    // Both cars stay short of the first checkpoint at 112.8 m, so the gate counts are equal and
    // distance alone swaps the places.
    course.Glide(other, -18, 60);
    course.Glide(me, -10, 50);
    EXPECT_EQ(course.race->playerRank, 2);
    course.Glide(me, 50, 70);
    EXPECT_EQ(course.race->playerRank, 1);
    EXPECT_EQ(drive_test::Find<jl::Text>("lapText")->text, "LAP 1/3");
}

TEST(RaceProgress, DrivingAgainstTheCourseWarnsOfTheWrongWay) {
    RaceCourse course;
    course.ToGo();
    jl::GameObject& car = *course.race->player();
    RaceCourse::Pin(car);
    course.Glide(car, -10, 30);
    const ProgressTracker& p = *course.race->playerProgress();
    EXPECT_FALSE(p.wrongWay);
    // Turned round and driven back along the straight, nose first.
    for (float z = 30; z > -20; z -= 0.5f) {
        // The west straight runs towards +z, so a yaw of 180 points the nose against the course.
        // Glide can't do this, as it keeps the car facing forwards even in reverse.
        car.transform().SetPositionAndRotation({-40, 0.3f, z}, jl::Euler(0, 180, 0));
        course.run.Step(1);
    }
    EXPECT_TRUE(p.wrongWay);
    const auto* warning = drive_test::Find<jl::Text>("warnText");
    EXPECT_EQ(warning->text, "WRONG WAY");
    for (int i = 0; i < 40; ++i) {  // facing the right way again
        car.transform().SetPositionAndRotation({-40, 0.3f, -20.0f + i * 0.5f}, jl::kIdentity);
        course.run.Step(1);
    }
    EXPECT_FALSE(p.wrongWay);
    // The scene uses warnText as both the warning's panel and its text, so hiding the panel
    // deactivates this object.
    EXPECT_FALSE(warning->gameObject().activeSelf());
}

}  // namespace
