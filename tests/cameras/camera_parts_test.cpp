// The cab's steering wheel, the look left/right routines, the minimap and the cinematic mode.
#include <cmath>

#include "camera_test_util.h"
#include "cameras/camera_look_buttons.h"
#include "cameras/camera_minimap.h"
#include "cameras/camera_rotate.h"
#include "cameras/vehicle_view.h"
#include "platform/assets.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "scene/game_manager.h"

using namespace camera_test;

namespace {

// --- cab steering wheel, on a real wheeled vehicle ---

class CabWheel : public ::testing::Test {
protected:
    // The ground box is 1 thick with its centre at −0.5, so its top lies at y = 0 and the car
    // starts just above it. The wheel is made as a child of the car, which lets the tests read its
    // local rotation apart from the car's own movement.
    void SetUp() override {
        jl::GameObject* ground = jl::GameObject::Create("Ground");
        auto* box = ground->AddComponent<jl::BoxCollider>();
        box->size = {200, 1, 200};
        box->center = {0, -0.5f, 0};
        car = jl::Instantiate(*jl::Assets::Load<jl::Prefab>("test/physics/car"), {0, 0.6f, 0},
                              jl::kIdentity);
        wheel = jl::GameObject::Create("CabWheel", &car->transform());
        wheel->transform().SetLocalEulerAngles({20, 0, 0});  // a raked column
        view = car->AddComponent<VehicleView>();
        view->steeringWheel = &wheel->transform();
        vehicle = car->GetComponent<VehicleController>();
    }
    // The result is wrapped to ±180 degrees, so it only suits smaller turns: a turn of −210 would
    // read as 150.
    float WheelTurn() const { return jl::DeltaAngle(0, wheel->transform().localEulerAngles().z); }

    jl::HeadlessRunner run{1.0f / 60};
    jl::GameObject* car = nullptr;
    jl::GameObject* wheel = nullptr;
    VehicleView* view = nullptr;
    VehicleController* vehicle = nullptr;
};

TEST_F(CabWheel, FullLockTurnsTheModelBy210DegreesEachWay) {
    // The expected turn divides by this maximum, and with a zero maximum the cases would not test
    // full lock at all.
    ASSERT_GT(vehicle->maxSteerAngle, 0);
    struct Case {
        float input;
        float turn;  // −0.5 × 420 × steer / max: steering right turns the model clockwise
    };
    // The cases run on one car without a reset, so the second swings from full right to full left
    // and the third comes back to the centre. Each gets 90 frames, 1.5 seconds, for the steering
    // to arrive.
    for (const Case c : {Case{1, -210}, Case{-1, 210}, Case{0, 0}}) {
        vehicle->steerInput = c.input;
        run.Step(90);
        ASSERT_NEAR(vehicle->steerAngle(), c.input * vehicle->maxSteerAngle, 1e-3f);
        // −210° and +150° are the same pose; compare the rotation itself.
        const jl::Quat want = jl::Euler(20, 0, c.turn);
        EXPECT_LT(jl::Angle(wheel->transform().localRotation(), want), 0.05f) << c.input;
        EXPECT_NEAR(wheel->transform().localEulerAngles().x, 20, 0.01f) << "the rake stays";
    }
}

// Half input gives −0.5 × 420 × 0.5 = −105 degrees, which is inside ±180, so WheelTurn can be
// compared directly.
TEST_F(CabWheel, HalfLockTurnsHalfAsFar) {
    vehicle->steerInput = 0.5f;
    run.Step(90);
    EXPECT_NEAR(WheelTurn(), -105, 0.05f);
}

// Steer over maximum would be 0 / 0 here. A NaN from it would spread into the rotation, which is
// why a component of the quaternion is checked as well as the angle.
TEST_F(CabWheel, StaysStraightWhenTheMaximumSteerAngleIsZero) {
    vehicle->maxSteerAngle = 0;
    vehicle->steerInput = 1;
    run.Step(90);
    EXPECT_NEAR(WheelTurn(), 0, 1e-3f);
    EXPECT_FALSE(std::isnan(wheel->transform().localRotation().w));
}

// --- look left / right ---

class Look : public CameraScene {
protected:
    // The yaw is signed, so a look to the left reads −50 and not 310.
    float EyeYaw() { return jl::DeltaAngle(0, Named("Eye")->transform().localEulerAngles().y); }
    CameraRotate* rotate() { return Named("Eye")->GetComponent<CameraRotate>(); }
};

TEST_F(Look, RightThenBackTakesTenFramesEachWay) {
    Start();
    rotate()->KeKanan();  // turns once now, then once a frame
    EXPECT_NEAR(EyeYaw(), 5, 1e-3f);
    for (int frame = 1; frame < 10; ++frame) {
        run.Step(1);
        // The call itself made the first turn of 5 degrees, so after frame 1 the yaw is 10 and
        // after frame 9 it is 50.
        EXPECT_NEAR(EyeYaw(), 5.0f * (frame + 1), 1e-3f) << frame;
    }
    run.Step(3);
    EXPECT_NEAR(EyeYaw(), 50, 1e-3f) << "stops after 50°";
    EXPECT_FALSE(rotate()->isRotating);

    rotate()->NoKanan();
    EXPECT_TRUE(rotate()->isRotating);
    // Nine frames are enough for ten turns back, since NoKanan also makes its first turn at once.
    for (int frame = 1; frame < 10; ++frame) run.Step(1);
    EXPECT_NEAR(EyeYaw(), 0, 1e-3f) << "back after ten turns";
    run.Step(5);
    EXPECT_NEAR(EyeYaw(), 0, 1e-3f);
    EXPECT_FALSE(rotate()->isRotating);
}

// The buttons are given no reference to the eye, so the test also covers their finding the
// CameraRotate in the scene. Twelve frames are the nine that a look still needs after the call,
// with three to spare.
TEST_F(Look, LeftThenBackThroughTheHudButtons) {
    Start();
    jl::GameObject* hud = jl::GameObject::Create("LookButtons");
    auto* buttons = hud->AddComponent<CameraLookButtons>();
    buttons->KeKiri();
    run.Step(12);
    EXPECT_NEAR(EyeYaw(), -50, 1e-3f);
    buttons->NoKiri();
    run.Step(12);
    EXPECT_NEAR(EyeYaw(), 0, 1e-3f);
}

// Four turns of the look are done when the return starts, and six remain. Both routines then run
// side by side: 20 + 30 − 50 = 0. The tolerance of 6 leaves room for a single turn of 5 degrees.
TEST_F(Look, ReleaseDuringTheLookCancelsOutTurnByTurn) {
    Start();
    rotate()->KeKanan();
    run.Step(3);  // 20° so far
    rotate()->NoKanan();
    run.Step(20);
    EXPECT_NEAR(EyeYaw(), 0, 6) << "the two routines' turns cancel; it ends near straight";
}

// --- minimap ---

TEST_F(CameraScene, MinimapTurnsWithTheVehiclesHeading) {
    Start();
    jl::GameObject* map = jl::GameObject::Create("Minimap");
    map->transform().SetPosition({0, 120, 0});
    map->AddComponent<jl::Camera>();
    map->AddComponent<CameraMinimap>();
    struct Case {
        float yaw;
        jl::Vec3 up;  // what points up on the map
    };
    // The vehicle stands away from the map camera's starting x and z, so the position checks pass
    // only if the map follows it.
    vehicle->transform().SetPosition({30, 0.5f, -40});
    // The up vector is the heading on the ground, (sin yaw, 0, cos yaw): 90 degrees gives +x, and
    // 225 degrees gives −0.7071 on both axes.
    for (const Case c :
         {Case{0, {0, 0, 1}}, Case{90, {1, 0, 0}}, Case{225, {-0.7071f, 0, -0.7071f}}}) {
        vehicle->transform().SetRotation(jl::Euler(0, c.yaw, 0));
        run.Step(1);
        const jl::Transform& t = map->transform();
        EXPECT_NEAR(t.position().x, 30, 1e-4f);
        EXPECT_NEAR(t.position().z, -40, 1e-4f);
        EXPECT_NEAR(t.position().y, 120, 1e-4f) << "keeps its own height";
        EXPECT_LT(jl::Distance(t.forward(), jl::kDown), 1e-4f) << "straight down";
        EXPECT_LT(jl::Distance(t.up(), c.up), 1e-3f) << "heading up, yaw " << c.yaw;
        const auto* camera = map->GetComponent<jl::Camera>();
        // The projection confirms the vectors as seen on screen: a point 10 m ahead must lie above
        // the vehicle and in the same column, so a mirrored or flipped map would fail.
        const jl::Vec3 ahead = camera->WorldToScreenPoint(vehicle->transform().position() +
                                                          vehicle->transform().forward() * 10.0f);
        const jl::Vec3 centre = camera->WorldToScreenPoint(vehicle->transform().position());
        EXPECT_GT(ahead.y - centre.y, 10) << "a point ahead of the vehicle is higher on screen";
        EXPECT_NEAR(ahead.x, centre.x, 0.5f);
    }
}

// --- cinematic ---

class CinematicScene : public CameraScene {
protected:
    // The points: one 35 m north of the vehicle's start, an inactive one right on it, and a
    // group (itself a point, high up) holding a pair 300 m east and west.
    void StartCinematic() {
        // Positions of children are relative to their parent, so West and East end up at height
        // 500 − 496 = 4. The group itself stays 500 up, farther from the vehicle than any other
        // point.
        Start("", R"(,
          { "id": "gm", "name": "Manager", "active": false,
            "components": [ { "type": "GameManager", "CinematicParent": "#points" } ] },
          { "id": "points", "name": "CinematicParent", "children": [
            { "name": "Near", "position": [0, 4, 35] },
            { "name": "Hidden", "position": [0, 4, 1], "active": false },
            { "name": "Group", "position": [0, 500, 0], "children": [
              { "name": "West", "position": [-300, -496, 0] },
              { "name": "East", "position": [300, -496, 0] } ] } ] })");
        // As the scene wires it: the mode reaches the points through the scene controller.
        cam->Cinematic.gameManager = Named("Manager")->GetComponent<GameManager>();
        // The manager is set before the mode because the single frame that follows already enters
        // the mode and collects the points through it.
        cam->mode = ModeEnum::Cinematic;
        camera_ = Named("MainCamera")->GetComponent<jl::Camera>();
        run.Step(1);
    }
    CameraCinematic& mode() { return cam->Cinematic; }
    jl::Camera* camera_ = nullptr;
};

// The walk is depth first: a parent comes before its children, and Group counts as a point
// although it also holds others. Hidden is left out.
TEST_F(CinematicScene, PointsAreTheActiveObjectsBelowTheGroupInHierarchyOrder) {
    StartCinematic();
    std::vector<std::string> names;
    for (const jl::Transform* t : mode().cameraPositions) names.push_back(t->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Group", "West", "East"}));
}

TEST_F(CinematicScene, NearestActivePointIsUsedAndTheCameraLooksAtTheVehicle) {
    StartCinematic();
    run.Step(1);
    EXPECT_EQ(mode().closestPosition, &Named("Near")->transform())
        << "the inactive point on top of the vehicle is skipped";
    EXPECT_EQ(camera().position(), jl::Vec3(0, 4, 35));
    const jl::Vec3 toVehicle =
        jl::Normalized(vehicle->transform().position() - camera().position());
    EXPECT_LT(jl::Distance(camera().forward(), toVehicle), 1e-4f);
}

// With Near gone, Group is 500 m away and the pair about 300 m, so the choice falls between West
// and East.
TEST_F(CinematicScene, TiesGoToTheEarlierPointAndInactivePointsCountFromTheNextEntry) {
    StartCinematic();
    Named("Near")->SetActive(false);
    run.Step(1);
    EXPECT_EQ(mode().closestPosition, &Named("Near")->transform())
        << "the list is kept until the mode is entered again";
    // Leaving the mode needs a frame of its own. Without it the controller would see no change of
    // mode, and the old list would stay.
    cam->CameraFollow();
    run.Step(1);
    cam->mode = ModeEnum::Cinematic;
    run.Step(1);
    ASSERT_EQ(mode().cameraPositions.size(), 3u);
    EXPECT_EQ(mode().closestPosition, &Named("West")->transform())
        << "West and East are both 300 m away; West comes first";
}

// The expected values follow 60 − 1400 / distance with a floor of 40: 140 gives 50, 280 gives 55,
// and 35 would give 20 but is held at 40. A distance of 0, where the division has no value, also
// expects 40.
TEST_F(CinematicScene, FieldOfViewGoals) {
    struct Case {
        float distance;
        float goal;
    };
    for (const Case c : {Case{35, 40}, Case{70, 40}, Case{140, 50}, Case{280, 55}, Case{0, 40}})
        EXPECT_NEAR(CameraCinematic::FieldOfViewGoal(c.distance), c.goal, 1e-4f) << c.distance;
}

TEST_F(CinematicScene, ZoomGoalFollowsTheVehiclesDistance) {
    StartCinematic();
    for (const auto& [z, goal] : {std::pair{0.0f, 40.0f}, std::pair{-245.0f, 55.0f}}) {
        // The vehicle is raised to the point's own height, so the distance is purely along z: 35 −
        // (−245) = 280. West and East are then about 387 m away, so Near remains the closest.
        vehicle->transform().SetPosition({0, 4, z});  // 35 m and 280 m from the near point
        run.Step(600);
        EXPECT_NEAR(camera_->fieldOfView, goal, 0.01f) << z;
    }
}

TEST_F(CinematicScene, ZoomEasesWithTheGameClockPaused) {
    StartCinematic();
    run.Step(1);
    // The view is set after the mode has begun, so the next frame shows a single easing step: 60 −
    // 20 / 60 ≈ 59.67. With the clock stopped, a step based on scaled time would leave it at 60.
    camera_->fieldOfView = 60;
    jl::Time::SetTimeScale(0);
    run.Step(1);
    EXPECT_NEAR(camera_->fieldOfView, 60 + (40 - 60) / 60.0f, 1e-3f) << "one unscaled frame";
    run.Step(600);
    EXPECT_NEAR(camera_->fieldOfView, 40, 0.01f);
}

// No manager is assigned, so there are no points to choose from. The comparisons are exact because
// neither position nor field of view may change even slightly over the ten frames.
TEST_F(CameraScene, CinematicWithoutPointsLeavesTheCameraInPlace) {
    Start(R"(, "mode": "Cinematic")");
    const jl::Vec3 before = camera().position();
    const float fov = Named("MainCamera")->GetComponent<jl::Camera>()->fieldOfView;
    run.Step(10);
    EXPECT_EQ(camera().position(), before);
    EXPECT_EQ(Named("MainCamera")->GetComponent<jl::Camera>()->fieldOfView, fov);
}

}  // namespace
