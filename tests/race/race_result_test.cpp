// The start, the finish and what they leave behind: the countdown holding both cars, the best
// lap in the settings store, the prize for a win and the finish panel.
#include <gtest/gtest.h>

#include "input/car_input.h"
#include "platform/log.h"
#include "race_test_util.h"

using namespace race_test;
using jl::Prefs;

namespace {

// Plays races from the countdown to the finish panel and checks what they leave in the settings
// store, the log, the display and the cars. Most tests call ToGo, pin the cars and glide them
// round at a set number of metres per frame; the countdown test leaves them on real physics, and
// free practice never starts a race. Frames last 1/50 s, so the pace fixes the lap time: 4 m a
// frame is 200 m/s, about 2.26 s a lap. Building a RaceCourse clears the store, so records and
// money start afresh in each test.
const float kL = kLength;

// Drives the pinned player round `laps` laps from the grid, each lap at its own pace.
void DriveLaps(RaceCourse& r, jl::GameObject& car, const std::vector<float>& metresPerFrame) {
    // The player's grid slot, 10 m before the line.
    float at = -10;
    for (size_t lap = 0; lap < metresPerFrame.size(); ++lap) {
        // Earlier laps end right at the line and the next Glide goes on from there. The last one
        // runs 20 m further so that its crossing is surely made: three laps end at about 1374 m.
        const float to = lap + 1 < metresPerFrame.size() ? (lap + 1) * kL : (lap + 1) * kL + 20;
        r.Glide(car, at, to, metresPerFrame[lap]);
        at = to;
    }
}

struct RecordCase {
    const char* name;
    float storedBefore;               // 0: no record
    std::vector<float> paces;         // metres per frame, one per lap
    // Needs one entry per pace, as both lists are indexed by lap.
    std::vector<bool> writtenAfter;   // the record moved after that lap
};

// Paces 2, 4 and 3 give laps of about 4.51, 2.26 and 3.01 s. With 3.5 s stored, the first lap is
// too slow, the second beats it and the third doesn't beat the second.
const RecordCase kRecordCases[] = {
    {"NoRecordYet", 0, {2, 4, 3}, {true, true, false}},
    {"ABetterRecordStays", 1.0f, {2, 4, 3}, {false, false, false}},
    {"AWorseRecordGoesAtTheFirstFasterLap", 3.5f, {2, 4, 3}, {false, true, false}},
    {"ANonsenseRecordCountsAsNone", -5.0f, {2, 4, 3}, {true, true, false}},
};

class BestLap : public ::testing::TestWithParam<RecordCase> {};

TEST_P(BestLap, IsWrittenAfterTheFirstLapAndOnlyWhenItImproves) {
    const RecordCase& c = GetParam();
    RaceCourse course;
    // Stored only once the course exists, because its constructor wipes the settings. The -5 case
    // passes this test too, so the nonsense value really is in the store.
    if (c.storedBefore != 0) {
        Prefs::SetFloat("BestTimeFloatStadium", c.storedBefore);
        Prefs::SetString("BestTimeStadium", "old");
    }
    course.ToGo();
    jl::GameObject& car = *course.race->player();
    RaceCourse::Pin(car);
    const LapStatistics& stats = *course.race->playerStats();
    float at = -10;
    for (size_t lap = 0; lap < c.paces.size(); ++lap) {
        const float before = Prefs::GetFloat("BestTimeFloatStadium");
        // Stopping 5 m past the line makes sure the lap is counted before its time is read.
        const float to = (lap + 1) * kL + 5;
        course.Glide(car, at, to, c.paces[lap]);
        at = to;
        // Must stop the test on failure, since back() on an empty list is undefined.
        ASSERT_EQ(stats.lapTimes.size(), lap + 1);
        const float lapTime = stats.lapTimes.back();
        // A lap of (length) metres at pace × 50 metres a second, give or take a frame.
        EXPECT_NEAR(lapTime, kL / (c.paces[lap] * 50), lap == 0 ? 0.3f : 0.05f);
        if (c.writtenAfter[lap]) {
            EXPECT_FLOAT_EQ(Prefs::GetFloat("BestTimeFloatStadium"), lapTime) << "lap " << lap + 1;
            EXPECT_EQ(Prefs::GetString("BestTimeStadium"), LapStatistics::FormatTime(lapTime));
        } else {
            EXPECT_FLOAT_EQ(Prefs::GetFloat("BestTimeFloatStadium"), before) << "lap " << lap + 1;
        }
    }
    // The race's own best, whatever the store holds: with a stored record of 1.0 s it is still the
    // second lap's 2.26 s.
    EXPECT_FLOAT_EQ(stats.bestLap, *std::min_element(stats.lapTimes.begin(), stats.lapTimes.end()));
}

INSTANTIATE_TEST_SUITE_P(Race, BestLap, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RaceTimes, AreWrittenAsMinutesSecondsAndHundredths) {
    EXPECT_EQ(LapStatistics::FormatTime(65.234f), "1:05.23");
    // Rounding has to carry into the seconds: 9.999 becomes 10.00, not 9.100 or 9.99.
    EXPECT_EQ(LapStatistics::FormatTime(9.999f), "0:10.00");
    // Zero, negative and NaN times all stand for "no time" and give the same placeholder.
    EXPECT_EQ(LapStatistics::FormatTime(0), "--:--.--");
    EXPECT_EQ(LapStatistics::FormatTime(-3), "--:--.--");
    EXPECT_EQ(LapStatistics::FormatTime(std::nanf("")), "--:--.--");
    EXPECT_EQ(RaceDisplay::Ordinal(1), "1st");
    EXPECT_EQ(RaceDisplay::Ordinal(2), "2nd");
    // Guards against choosing the suffix by the last digit alone, which would give "11st".
    EXPECT_EQ(RaceDisplay::Ordinal(11), "11th");
}

// Skips ToGo and steps the countdown itself, so that each text can be caught as it appears.
TEST(RaceStart, TheCountdownHoldsBothCarsAndGoReleasesThePlayer) {
    RaceCourse course;
    jl::GameObject& me = *course.race->player();
    jl::GameObject& other = *course.race->opponent();
    const jl::Vec3 myStart = me.transform().position();
    const jl::Vec3 otherStart = other.transform().position();
    EXPECT_EQ(other.tag(), "Opponent");
    EXPECT_EQ(jl::GameObject::FindWithTag("Player"), &me);
    EXPECT_LT(jl::Distance(otherStart, {-38, 0.3f, -18}), 0.5f);
    EXPECT_EQ(other.GetComponent<CarInput>(), nullptr);
    GameInput::accelAmount = 1;  // the pedal held through the count
    std::vector<std::string> counts;
    auto* countText = drive_test::Find<jl::Text>("countText");
    while (course.race->state != RaceState::Racing) {
        course.run.Step(1);
        // Notes a text once, when it changes, however many frames it stays up. "GO!" must be
        // showing by the frame that switches to Racing, as the loop ends there.
        if (countText->gameObject().activeSelf() &&
            (counts.empty() || counts.back() != countText->text))
            counts.push_back(countText->text);
    }
    course.run.Step(1);
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1", "GO!"}));
    // Settled on their springs, not a centimetre forward.
    auto flat = [](jl::Vec3 v) { return jl::Vec3(v.x, 0, v.z); };
    EXPECT_LT(jl::Distance(flat(me.transform().position()), flat(myStart)), 0.01f);
    EXPECT_LT(jl::Distance(flat(other.transform().position()), flat(otherStart)), 0.01f);
    EXPECT_TRUE(me.GetComponent<CarInput>()->enabled());
    course.run.StepSeconds(3);
    EXPECT_GT(jl::Distance(me.transform().position(), myStart), 3.0f) << "the player is held";
    EXPECT_GT(jl::Distance(other.transform().position(), otherStart), 3.0f) << "it never went";
    // The pedal is static and outlives this course, so it is let go for later tests.
    GameInput::accelAmount = 0;
}

TEST(RaceFinish, AWinRaisesTheFinishFlagShowsThePanelAndPaysOnce) {
    RaceCourse course;
    course.ToGo();
    jl::LogCapture log;
    jl::GameObject& me = *course.race->player();
    RaceCourse::Pin(me);
    // Held on its grid slot, the opponent can't finish, which makes the player's win certain.
    RaceCourse::Pin(*course.race->opponent());
    const int before = Prefs::GetInt("Currency");
    DriveLaps(course, me, {4, 4, 4});
    course.run.Step(2);
    EXPECT_EQ(course.race->state, RaceState::Finished);
    EXPECT_EQ(course.race->finishRank, 1);
    EXPECT_TRUE(me.GetComponent<VehicleAudio>()->Finish);
    EXPECT_TRUE(course.gm->Finish);
    EXPECT_TRUE(drive_test::Named("PanelFinish")->activeSelf());
    EXPECT_FALSE(drive_test::Named("PanelKontrol")->activeSelf());
    EXPECT_FALSE(drive_test::Named("PanelTopMenu")->activeSelf());
    // The scene starts with these buttons inactive and FinishMenu active, so both must have been
    // switched.
    EXPECT_TRUE(drive_test::Named("FinishRaceButtons")->activeSelf());
    EXPECT_FALSE(drive_test::Named("FinishMenu")->activeSelf());
    EXPECT_EQ(drive_test::Find<jl::Text>("FinishTitle")->text, "You win!");
    EXPECT_NE(drive_test::Find<jl::Text>("FinishBody")->text.find("Prize +5,000"),
              std::string::npos);
    EXPECT_EQ(Prefs::GetInt("Currency"), before + 5000);
    EXPECT_EQ(log.Count("you win "), 1);
    // Driving on over the line again changes nothing.
    course.Glide(me, 3 * kL + 20, 4 * kL + 20, 4);
    course.run.StepSeconds(2);
    EXPECT_EQ(Prefs::GetInt("Currency"), before + 5000);
    EXPECT_EQ(log.Count("you win "), 1);
    EXPECT_EQ(course.race->playerStats()->lapTimes.size(), 3u);
}

TEST(RaceFinish, SecondPlacePaysNothing) {
    RaceCourse course;
    course.ToGo();
    jl::LogCapture log;
    jl::GameObject& me = *course.race->player();
    jl::GameObject& other = *course.race->opponent();
    RaceCourse::Pin(me);
    RaceCourse::Pin(other);
    const int before = Prefs::GetInt("Currency");
    course.Glide(other, -18, 3 * kL + 10, 6);  // it finishes first
    EXPECT_TRUE(course.race->opponentFinished());
    // The opponent's finish doesn't end the race; it runs on until the player is home too.
    EXPECT_EQ(course.race->state, RaceState::Racing);
    DriveLaps(course, me, {4, 4, 4});
    course.run.Step(2);
    EXPECT_EQ(course.race->state, RaceState::Finished);
    EXPECT_EQ(course.race->finishRank, 2);
    EXPECT_TRUE(me.GetComponent<VehicleAudio>()->Finish);
    EXPECT_TRUE(drive_test::Named("PanelFinish")->activeSelf());
    EXPECT_EQ(drive_test::Find<jl::Text>("FinishTitle")->text, "2nd place");
    EXPECT_EQ(Prefs::GetInt("Currency"), before);
    EXPECT_FALSE(log.Contains("you win"));
    EXPECT_FALSE(course.race->paid);
}

TEST(RaceFinish, ALapShortOfTheDistanceIsNoFinish) {
    RaceCourse course;
    course.ToGo();
    jl::GameObject& me = *course.race->player();
    RaceCourse::Pin(me);
    // Ends 20 m into the third lap. The display shows the lap being driven, hence 3/3 with two
    // completed.
    DriveLaps(course, me, {4, 4});
    course.run.Step(2);
    EXPECT_EQ(course.race->state, RaceState::Racing);
    EXPECT_FALSE(me.GetComponent<VehicleAudio>()->Finish);
    EXPECT_FALSE(drive_test::Named("PanelFinish")->activeSelf());
    EXPECT_EQ(drive_test::Find<jl::Text>("lapText")->text, "LAP 3/3");
}

// No ToGo here, as the race never reaches Racing. The finish line is active in the scene, so
// finding it inactive shows that it was switched off.
TEST(RaceFreePractice, DrivesTheCourseWithoutTheRace) {
    RaceCourse course({.gameType = "FreePractice"});
    course.run.Step(2);
    EXPECT_FALSE(drive_test::Named("RaceManager")->activeSelf());
    EXPECT_FALSE(drive_test::Named("RaceUI")->activeSelf());
    EXPECT_FALSE(drive_test::Named("FinishLine")->activeSelf());
    EXPECT_EQ(jl::GameObject::FindWithTag("Opponent"), nullptr);
    EXPECT_TRUE(course.gm->player->GetComponent<CarInput>()->enabled());
    EXPECT_EQ(course.gm->player->GetComponent<ProgressTracker>(), nullptr);
}

}  // namespace
