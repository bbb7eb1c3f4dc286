// A full race on Track1 played from the hand-written input script tests/race/scripts/
// track1_race.txt with the autopilot driving: it ends at the finish panel with the track's best
// lap in the store, and the recording of it replays to the same state hash.
#include <gtest/gtest.h>

#include <optional>

#include "engine/engine.h"
#include "engine/replay.h"
#include "engine/stats.h"
#include "headless/replay_test_util.h"
#include "platform/cmdline.h"
#include "track_test_util.h"
#include "world/flag.h"

using namespace race_test;

namespace {

// Class-level state a fresh jalan process starts with.
void FreshProcess() {
    drive_test::ResetGameState();
    FlagAnimatedMesh::updateSeed = 0;
    jl::Prefs::DeleteAll();
}

std::string ReplayHash(const std::string& recording) {
    FreshProcess();
    jl::GameOptions o;
    o.replay = recording;
    return replay_test::RunJalanHash(o);
}

TEST(RaceScript, AFullRaceOnTrack1EndsAtTheFinishPanelAndReplaysToItsHash) {
    const std::string script = replay_test::ReadFile(JALAN_TEST_DIR "/race/scripts/track1_race.txt");
    ASSERT_FALSE(script.empty());
    std::string error;
    std::optional<jl::InputTimeline> timeline = jl::ParseInputScript(script, &error);
    ASSERT_TRUE(timeline) << error;
    jl::CommandLine::Set({.autopilot = true});
    const std::string path = replay_test::TempPath("track1_race.jrp");
    std::string recorded;
    {
        FreshProcess();
        jl::HeadlessRunner run;
        ASSERT_TRUE(run.LoadScene("Track1"));
        int64_t frames = 0;
        for (const jl::InputTimeline::Run& r : timeline->runs) frames += r.count;
        EXPECT_EQ(timeline->scene.value_or(""), "Track1");
        jl::InputPlayer player(std::move(*timeline));
        jl::ReplayRecorder recorder;
        ASSERT_TRUE(recorder.Open(path, "Track1", 1));
        for (int64_t i = 0; i < frames; ++i) {
            const float dt = player.NextFrame();
            run.SetFrameTime(dt);
            run.Step();
            recorder.AfterFrame(dt);
        }
        ASSERT_TRUE(recorder.Close());
        const auto* race = jl::GameObject::Find("RaceManager")->GetComponent<RaceController>();
        EXPECT_EQ(race->state, RaceState::Finished);
        EXPECT_TRUE(drive_test::Named("PanelFinish")->activeSelf());
        EXPECT_FALSE(drive_test::Named("PanelKontrol")->activeSelf());
        EXPECT_TRUE(drive_test::Named("RaceButtons")->activeSelf());
        EXPECT_EQ(race->playerStats()->lapTimes.size(), 3u);
        const float best = jl::Prefs::GetFloat("BestTimeFloatTrack1");
        EXPECT_FLOAT_EQ(best, race->playerStats()->bestLap);
        EXPECT_EQ(jl::Prefs::GetString("BestTimeTrack1"), LapStatistics::FormatTime(best));
        recorded = replay_test::Hex(jl::StateHash(run.world()));
    }
    EXPECT_EQ(ReplayHash(path), recorded);
    jl::CommandLine::Clear();
}

}  // namespace
