// The opponent alone on each track: three laps without leaving the course or getting stuck.
// The default run drives each track once; the Soak suite drives each with five seeds and
// prints the lap times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/cmdline.h"
#include "track_test_util.h"

using namespace race_test;

namespace {

struct Laps {
    std::vector<float> times;
    int resets = 0, reversals = 0;
    float widest = 0;  // metres from the path's centre line, at worst
};

// Laps of the opponent with the player's car parked far away.
Laps DriveAlone(const char* track, uint64_t seed, int carId = 0, int laps = 3) {
    Laps out;
    TrackScene scene(track, "SinglePlayer", seed, carId);
    EXPECT_TRUE(scene.loaded) << track;
    if (!scene.race) return out;
    jl::GameObject* me = scene.race->player();
    RaceCourse::Pin(*me);
    me->transform().SetPosition({0, 200, 3000});
    scene.ToGo();
    const ProgressTracker& p = *scene.race->opponentProgress();
    const RacePath& path = scene.race->course()->path;
    jl::GameObject* car = scene.race->opponent();
    int segment = -1;
    for (int i = 0; i < 50 * 300 * laps && p.lapsCompleted < laps; ++i) {
        scene.run.Step(1);
        const RacePath::Projection at = path.Project(car->transform().position(), segment);
        segment = at.segment;
        out.widest = std::max(out.widest, std::fabs(at.lateral));
    }
    scene.run.Step(1);
    out.times = scene.race->opponentStats()->lapTimes;
    out.resets = scene.race->opponentDriver()->resets;
    out.reversals = scene.race->opponentDriver()->reversals;
    return out;
}

void ExpectClean(const char* track, const Laps& laps, float roadHalfWidth, size_t count = 3) {
    ASSERT_EQ(laps.times.size(), count) << track;
    EXPECT_EQ(laps.resets, 0) << track;
    EXPECT_EQ(laps.reversals, 0) << track;
    EXPECT_LT(laps.widest, roadHalfWidth) << track;
}

class OpponentAlone : public ::testing::TestWithParam<const char*> {};

TEST_P(OpponentAlone, DrivesThreeLapsWithoutLeavingOrSticking) {
    const Laps laps = DriveAlone(GetParam(), 1);
    ExpectClean(GetParam(), laps, 8.0f);
}

INSTANTIATE_TEST_SUITE_P(Race, OpponentAlone, ::testing::ValuesIn(kTracks));

class OpponentAloneSeeds : public ::testing::TestWithParam<const char*> {};

TEST_P(OpponentAloneSeeds, DrivesThreeLapsOnFiveSeeds) {
    std::vector<float> flying;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        const Laps laps = DriveAlone(GetParam(), seed);
        ExpectClean(GetParam(), laps, 8.0f);
        if (laps.times.size() < 3) continue;
        std::printf("%s seed %llu: laps %.2f %.2f %.2f s, widest %.1f m\n", GetParam(),
                    static_cast<unsigned long long>(seed), laps.times[0], laps.times[1],
                    laps.times[2], laps.widest);
        flying.insert(flying.end(), laps.times.begin() + 1, laps.times.end());
    }
    if (flying.empty()) return;
    const auto [lo, hi] = std::minmax_element(flying.begin(), flying.end());
    std::printf("%s flying laps %.2f … %.2f s (spread %.2f s)\n", GetParam(), *lo, *hi, *hi - *lo);
}

INSTANTIATE_TEST_SUITE_P(Soak, OpponentAloneSeeds, ::testing::ValuesIn(kTracks));

// The opponent drives the player's choice of vehicle: every one of the six, on every track.
class OpponentEveryCar : public ::testing::TestWithParam<const char*> {};

TEST_P(OpponentEveryCar, DrivesTwoCleanLapsInEachVehicle) {
    for (int car = 0; car < 6; ++car) {
        const Laps laps = DriveAlone(GetParam(), 1, car, 2);
        SCOPED_TRACE(testing::Message() << "CarID " << car);
        ExpectClean(GetParam(), laps, 8.0f, 2);
        if (laps.times.size() == 2)
            std::printf("%s CarID %d: laps %.2f %.2f s\n", GetParam(), car, laps.times[0], laps.times[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Soak, OpponentEveryCar, ::testing::ValuesIn(kTracks));

}  // namespace

// Beatable but not trivial: through the HUD's own controls, a driver at the limit of the grip
// (the autopilot at skill 1) wins on every track, and a steady one (skill 0.4) loses.
struct Outcome {
    int rank = 0;
    float best = 0, rivalBest = 0;
};

Outcome RaceWithThePilot(const char* track, float skill) {
    Outcome out;
    jl::CommandLine::Set({.autopilot = true});
    TrackScene scene(track);
    scene.ToGo();
    jl::CommandLine::Clear();
    auto* pilot = scene.race->player()->GetComponent<RaceDriver>();
    if (!pilot) return out;
    pilot->skill = skill;
    for (int i = 0; i < 50 * 900 && scene.race->state != RaceState::Finished; ++i) scene.run.Step(1);
    out.rank = scene.race->finishRank;
    out.best = scene.race->playerStats()->bestLap;
    out.rivalBest = scene.race->opponentStats()->bestLap;
    return out;
}

class RaceAgainstThePilot : public ::testing::TestWithParam<const char*> {};

TEST_P(RaceAgainstThePilot, TheBestWinsAndTheSteadyLose) {
    const Outcome best = RaceWithThePilot(GetParam(), 1.0f);
    const Outcome steady = RaceWithThePilot(GetParam(), 0.4f);
    std::printf("%s: opponent's best lap %.2f s; the pilot at skill 1: %s, best lap %.2f s; "
                "at skill 0.4: %s, best lap %.2f s\n",
                GetParam(), best.rivalBest, best.rank == 1 ? "won" : "lost", best.best,
                steady.rank == 1 ? "won" : "lost", steady.best);
    EXPECT_EQ(best.rank, 1) << GetParam();
    EXPECT_EQ(steady.rank, 2) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Soak, RaceAgainstThePilot, ::testing::ValuesIn(kTracks));
