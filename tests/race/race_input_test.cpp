// A race scene authored wrong: one clear log line, and the drive goes on without the race (or
// without the part that is missing).
#include <gtest/gtest.h>

#include "input/car_input.h"
#include "platform/log.h"
#include "race_test_util.h"

using namespace race_test;

namespace {

std::string Nodes(std::initializer_list<jl::Vec3> points) {
    std::string out;
    for (const jl::Vec3& p : points)
        out += (out.empty() ? "" : ",") +
               fmt::format(R"({{"name": "node", "position": [{}, {}, {}]}})", p.x, p.y, p.z);
    return out;
}

struct BadCase {
    const char* name;
    CourseSetup setup;
    const char* logged;  // part of the one error line
    bool races;          // the race still runs
    bool opponent;       // and has an opponent
};

const BadCase kBadCases[] = {
    {"TwoPathNodesAreNoLoop", {.nodes = Nodes({{0, 0, 0}, {0, 0, 50}})},
     "the race path has 2 nodes", false, false},
    {"NoPathNodes", {.nodes = ""}, "the race path has 0 nodes", false, false},
    {"NodesAllOnOneSpot", {.nodes = Nodes({{5, 0, 5}, {5, 0, 5}, {5, 0, 5}})},
     "the race path has 3 nodes", false, false},
    {"NoFinishLineNorCheckpoints", {.finishLine = "", .checkpoints = ""},
     "the course 0 gates", false, false},
    {"NoVehicleForTheChosenCar", {.carId = 7}, "no vehicle template for CarID 7", false, false},
};

class RaceBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(RaceBadInput, LogsOnceAndTheDriveGoesOn) {
    const BadCase& c = GetParam();
    jl::LogCapture log;
    RaceCourse course(c.setup);
    course.run.Step(2);
    EXPECT_EQ(log.Count(c.logged), 1) << c.name;
    ASSERT_NE(course.race, nullptr);
    EXPECT_EQ(course.race->enabled(), c.races);
    EXPECT_EQ(jl::GameObject::FindWithTag("Opponent") != nullptr, c.opponent);
    if (!c.races && course.gm->player) {
        // Nobody holds the car on a grid that will never count down.
        EXPECT_TRUE(course.gm->player->GetComponent<CarInput>()->enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Race, RaceBadInput, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
