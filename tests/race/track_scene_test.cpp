// The five track scenes as the menu starts them: a race with everything it needs, or free
// practice without it; and the race's restart and exit buttons pressed on the screen.
#include <gtest/gtest.h>

#include "input/car_input.h"
#include "platform/adverts.h"
#include "platform/assets.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "race/course_map.h"
#include "track_test_util.h"

using namespace race_test;
using jl::InputEvent;
using jl::InputEvents;

namespace {

// Steps real track scenes frame by frame and checks them from outside, through the race
// controller, named scene objects and the course path. Each test builds its own TrackScene, which
// stores the game type and track before it loads the scene. Tests that need a running race call
// ToGo first and may then move cars by setting their transforms. ButtonAt, Tap and FinishTheRace
// carry the shared steps of the leave tests, and the suites repeat per track or per leave case.
class TrackRace : public ::testing::TestWithParam<const char*> {};

TEST_P(TrackRace, StartsWithTheGridCountdownCourseAndMap) {
    TrackScene scene(GetParam());
    ASSERT_TRUE(scene.loaded);
    ASSERT_TRUE(scene.gm && scene.gm->player && scene.race);
    EXPECT_TRUE(drive_test::Named("RaceManager")->activeSelf());
    EXPECT_TRUE(drive_test::Named("RaceUI")->activeSelf());
    EXPECT_TRUE(drive_test::Named("FinishLine")->activeSelf());
    const Course* course = scene.race->course();
    ASSERT_TRUE(course && course->valid());
    EXPECT_GE(course->gates.size(), 4u);
    EXPECT_GT(course->path.length(), 900.0f);
    // Both cars on the grid behind the line, the player the further back, neither started.
    const jl::GameObject* opponent = scene.race->opponent();
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(opponent->tag(), "Opponent");
    const auto behind = [&](const jl::GameObject& car) {
        // A car just short of the line projects near the end of the loop, so the rest of the
        // length is its distance to the line: on a 1000 m path, 984 m along gives 16.
        return course->path.length() - course->path.Project(car.transform().position()).along;
    };
    EXPECT_NEAR(behind(*scene.gm->player), 16, 1.5f);
    EXPECT_NEAR(behind(*opponent), 8, 1.5f);
    EXPECT_FALSE(scene.gm->player->GetComponent<CarInput>()->enabled());
    EXPECT_GT(jl::Distance(jl::Vec3(RaceController::BodyColour(*opponent, 0)),
                           jl::Vec3(RaceController::BodyColour(*scene.gm->player, 0))),
              0.4f)
        << "the two cars look alike";
    // The gantry's lights count down with the display.
    while (scene.race->state != RaceState::Countdown) scene.run.Step(1);
    // The loop above stops on the first frame seen in the countdown; one more frame runs before
    // the display and lights are read.
    scene.run.Step(1);
    EXPECT_EQ(drive_test::Find<jl::Text>("Count")->text, "3");
    const auto* light = drive_test::Find<jl::Renderer>("Light0");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->sharedMaterial()->path(), "tracks/materials/lamp_red");
    // One light red while another is still off tells a running count from a gantry that lights up
    // all at once.
    EXPECT_EQ(drive_test::Find<jl::Renderer>("Light2")->sharedMaterial()->path(),
              "tracks/materials/lamp_off");
    EXPECT_TRUE(drive_test::Find<jl::AudioSource>("RaceUI")->isPlaying()) << "no beep";
    // The course map shows both cars where they are.
    const auto* map = drive_test::Find<CourseMap>("CourseMap");
    ASSERT_NE(map, nullptr);
    EXPECT_NE(jl::Assets::Load<jl::Texture>(std::string("tracks/") + GetParam() + "/map"), nullptr);
    // The comparison below is exact, so the marker must have been placed from the position the car
    // has now.
    const jl::Vec2 at = map->MapPoint(scene.gm->player->transform().position());
    EXPECT_EQ(drive_test::Find<jl::RectTransform>("mapPlayer")->anchoredPosition, at);
    EXPECT_TRUE(drive_test::Named("mapOpponent")->activeSelf());
    EXPECT_LT(std::fabs(at.x), 93.0f);
    EXPECT_LT(std::fabs(at.y), 93.0f);
}

TEST_P(TrackRace, FreePracticeDrivesTheCourseWithoutTheRace) {
    TrackScene scene(GetParam(), "FreePractice");
    ASSERT_TRUE(scene.loaded);
    scene.run.Step(2);
    ASSERT_TRUE(scene.gm && scene.gm->player);
    EXPECT_FALSE(drive_test::Named("RaceManager")->activeSelf());
    EXPECT_FALSE(drive_test::Named("RaceUI")->activeSelf());
    EXPECT_FALSE(drive_test::Named("FinishLine")->activeSelf());
    EXPECT_TRUE(drive_test::Named("Gantry")->activeSelf());
    EXPECT_EQ(jl::GameObject::FindWithTag("Opponent"), nullptr);
    EXPECT_FALSE(drive_test::Named("mapOpponent")->activeSelf());
    EXPECT_TRUE(scene.gm->player->GetComponent<CarInput>()->enabled());
    // Driving off at once, with nothing to hold it.
    const jl::Vec3 start = scene.gm->player->transform().position();
    // The pedal value is class-level state, not part of the scene, so it is put back to 0 after
    // the drive.
    GameInput::accelAmount = 1;
    scene.run.StepSeconds(3);
    GameInput::accelAmount = 0;
    EXPECT_GT(jl::Distance(scene.gm->player->transform().position(), start), 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Race, TrackRace, ::testing::ValuesIn(kTracks));

// The screen centre of an active button, checked to be the topmost thing there.
jl::Vec2 ButtonAt(const jl::GameObject& o) {
    const std::string& name = o.name();
    const auto* rt = o.GetComponent<jl::RectTransform>();
    if (!rt || !o.activeInHierarchy()) {
        // GoogleTest's fatal assertions need a function that returns void, so this records a plain
        // failure and returns the zero point.
        ADD_FAILURE() << "no active button " << name;
        return {};
    }
    const jl::Rect r = rt->screenRect();
    const jl::Vec2 centre(r.x + r.w / 2, r.y + r.h / 2);
    const jl::GameObject* top = jl::EventSystem::RaycastTop(centre);
    // The topmost hit may be a part inside the button, such as its label, so descent from the
    // button is what counts.
    EXPECT_TRUE(top && top->transform().IsChildOf(o.transform())) << name << " is covered";
    return centre;
}

// Press and release get a frame each, so the button sees the finger down before it sees it lifted.
void Tap(TrackScene& scene, jl::Vec2 p) {
    InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchDown, 0, p));
    scene.run.Step(1);
    InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchUp, 0, p));
    scene.run.Step(1);
}

// The player's car moved round the race path to the line after the last lap.
void FinishTheRace(TrackScene& scene) {
    jl::GameObject& car = *scene.race->player();
    RaceCourse::Pin(car);
    const RacePath& path = scene.race->course()->path;
    // Negative, because the car stands before the line: 984 m along a 1000 m path gives -16. With
    // three laps the end would be 3010, 10 m past the line.
    const float start = path.Project(car.transform().position()).along - path.length();
    const float end = path.length() * scene.race->laps + 10;
    // Moves of 4 m a frame take the car through the course in order instead of jumping over parts
    // of it.
    for (float a = start; a < end; a += 4) {
        car.transform().SetPositionAndRotation(path.PointAt(a) + jl::Vec3(0, 0.5f, 0),
                                               jl::LookRotation(path.TangentAt(a)));
        scene.run.Step(1);
    }
    scene.run.Step(2);
    ASSERT_EQ(scene.race->state, RaceState::Finished);
}

// The name becomes the test's suffix, finishFirst also decides which panel the button path is
// looked up in, and scene is the one expected to be active after the fade.
struct LeaveCase {
    const char* name;
    bool finishFirst;
    const char* button;
    const char* scene;
};

const LeaveCase kLeaveCases[] = {
    {"RestartDuringTheRace", false, "RaceHud/Restart", "Track1"},
    {"RestartOnTheFinishPanel", true, "RaceButtons/Restart", "Track1"},
    {"ExitOnTheFinishPanel", true, "RaceButtons/Exit", "Menu"},
};

class RaceLeave : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(RaceLeave, ShowsTheReadyAdvertThenFadesOverASecond) {
    const LeaveCase& c = GetParam();
    TrackScene scene("Track1");
    scene.ToGo();
    if (c.finishFirst) FinishTheRace(scene);
    jl::Adverts::WaitIdle();
    ASSERT_TRUE(jl::Adverts::IsInterstitialReady());
    // Kept for comparison by address after the reload; it must not be dereferenced then, as its
    // scene may be gone.
    const GameManager* before = scene.gm;
    const jl::GameObject* hud = jl::GameObject::Find(c.finishFirst ? "PanelFinish" : "RaceUI");
    ASSERT_NE(hud, nullptr);
    const jl::Transform* t = hud->transform().Find(c.button);
    ASSERT_NE(t, nullptr) << c.button;
    Tap(scene, ButtonAt(t->gameObject()));
    EXPECT_FALSE(jl::Adverts::IsInterstitialReady()) << "the advert was not shown";
    const jl::Image* fade = drive_test::Find<jl::Image>("ScreenFade");
    ASSERT_NE(fade, nullptr);
    scene.run.StepSeconds(0.5f);
    // At 50 frames a second and speed 1 a frame adds 0.02, so 0.52 is 26 frames' worth and the
    // tolerance is three frames.
    EXPECT_NEAR(fade->color.w, 0.52f, 0.06f);  // speed 1: half covered after half a second
    scene.run.StepSeconds(0.4f);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Track1");
    scene.run.StepSeconds(0.2f);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), c.scene);
    const jl::GameObject* controller = jl::GameObject::FindWithTag("GameController");
    if (std::string(c.scene) == "Track1") {
        ASSERT_NE(controller, nullptr);
        EXPECT_NE(controller->GetComponent<GameManager>(), before) << "the track was not reloaded";
    }
}

INSTANTIATE_TEST_SUITE_P(Race, RaceLeave, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The walls keep a car on the course: thrown at them at 108 km/h all round the loop, at 30 and
// 60 degrees, either side, it stays between them and never drops below the road.
class TrackWalls : public ::testing::TestWithParam<const char*> {};

TEST_P(TrackWalls, HoldACarThrownAtThemAllRound) {
    TrackScene scene(GetParam());
    scene.ToGo();
    RaceCourse::Pin(*scene.race->opponent());
    // Far from the course, the opponent cannot get in the way of a throw.
    scene.race->opponent()->transform().SetPosition({0, 200, 3000});
    jl::GameObject& car = *scene.race->player();
    auto* body = car.GetComponent<jl::Rigidbody>();
    const RacePath& path = scene.race->course()->path;
    const float wall = scene.race->course()->gates[0].halfWidth;  // the widest wall offset
    int throws = 0;
    // Fourteen places on any path longer than 420 m: a 1400 m loop gives 30, 130 and so on to
    // 1330. With four angles at each place that makes the 56 throws checked at the end.
    for (float s = 30; s < path.length(); s += path.length() / 14) {
        for (const float angle : {-60.0f, -30.0f, 30.0f, 60.0f}) {
            const float side = angle > 0 ? 1 : -1;
            const jl::Vec3 at = path.PointAt(s) + jl::Vec3(0, 0.6f, 0);
            const jl::Vec3 ahead = path.TangentAt(s);
            const jl::Quat facing = jl::LookRotation(ahead) * jl::Euler(0, angle, 0);
            car.transform().SetPositionAndRotation(at, facing);
            // Spin left from the previous throw would otherwise carry over into this one.
            body->SetAngularVelocity(jl::Vec3(0));
            body->SetVelocity(facing * jl::Vec3(0, 0, 30));
            float worst = 0, lowest = 0;
            for (int i = 0; i < 100; ++i) {
                scene.run.Step(1);
                const jl::Vec3 p = car.transform().position();
                const RacePath::Projection on = path.Project(p);
                // The worst offset over all 100 frames, two seconds, is kept, so a car that goes
                // through a wall and comes back still fails.
                worst = std::max(worst, std::fabs(on.lateral));
                lowest = std::min(lowest, p.y - on.point.y);
            }
            ++throws;
            EXPECT_LT(worst, wall + 0.5f) << GetParam() << " at " << s << " m, side " << side;
            EXPECT_GT(lowest, -2.0f) << GetParam() << " at " << s << " m, side " << side;
        }
    }
    EXPECT_GE(throws, 56);
}

INSTANTIATE_TEST_SUITE_P(Race, TrackWalls, ::testing::ValuesIn(kTracks));

}  // namespace
