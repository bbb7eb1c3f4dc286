// The driving camera's mode cycling, mirror and look controls, chase and orbit views, on the
// real engine (Bullet casts included) with the headless runner.
#include <cmath>

#include "camera_test_util.h"
#include "cameras/camera_rotate.h"
#include "cameras/vehicle_view.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

using namespace camera_test;

namespace {

// Reads m_prevMode, not the requested `mode`. The tests run a frame after asking for a mode before
// they read this; where no frame follows the call, `mode` is read directly.
int Current(CameraController* c) {
    return c->m_prevMode;
}

TEST_F(CameraScene, FourPressesOfCFromFollowPassEveryModeAndBack) {
    Start();
    ASSERT_EQ(Current(cam), static_cast<int>(ModeEnum::Follow));
    EXPECT_FALSE(MirrorShown()) << "the mirror starts hidden";

    struct Step {
        ModeEnum mode;
        bool shown;
    };
    // The order of the cycle starting from Follow. The last row closes the ring and also checks
    // that leaving Driver hides the mirror and look controls again.
    const Step steps[] = {{ModeEnum::Orbit, false},
                          {ModeEnum::Cinematic, false},
                          {ModeEnum::Driver, true},
                          {ModeEnum::Follow, false}};
    for (const Step& s : steps) {
        Press("c");
        EXPECT_EQ(Current(cam), static_cast<int>(s.mode));
        EXPECT_EQ(MirrorShown(), s.shown) << "mode " << static_cast<int>(s.mode);
        EXPECT_EQ(LooksShown(), s.shown) << "mode " << static_cast<int>(s.mode);
    }
}

TEST_F(CameraScene, JoystickButtonsCycleTheModes) {
    Start();
    jl::InputEvents::Push({jl::InputEvent::Type::JoystickAdded, 1, 0, {}, "pad one"});
    jl::InputEvents::Push({jl::InputEvent::Type::JoystickAdded, 2, 0, {}, "pad two"});
    // Both pads are announced and a frame is run before a button is pressed, so the joysticks are
    // known by then.
    run.Step(1);
    for (const auto& [joystick, button] : {std::pair{1, 10}, std::pair{2, 7}}) {
        const int before = Current(cam);
        jl::InputEvents::Push(jl::InputEvent::JoystickButton(joystick, button, true));
        run.Step(1);
        // The release gets a frame of its own, so the button is up again before the next pad is
        // tried.
        jl::InputEvents::Push(jl::InputEvent::JoystickButton(joystick, button, false));
        run.Step(1);
        // The modulo wraps over the four modes. From Follow, the first pad leads to Orbit and the
        // second to Cinematic.
        EXPECT_EQ(Current(cam), (before + 1) % 4) << "joystick " << joystick;
    }
}

TEST_F(CameraScene, HeldKeyCyclesOnceAndDisabledControllerIgnoresIt) {
    Start();
    jl::InputEvents::Push(jl::InputEvent::Key("c", true));
    run.Step(5);
    EXPECT_EQ(Current(cam), static_cast<int>(ModeEnum::Orbit));
    jl::InputEvents::Push(jl::InputEvent::Key("c", false));
    run.Step(1);
    cam->SetEnabled(false);
    cam->NextCameraMode();
    // The mode asked for from a disabled controller must stay Orbit. No frame runs after the call,
    // so the request itself is checked.
    EXPECT_EQ(cam->mode, ModeEnum::Orbit);
}

// Choosing Driver by a direct call differs from cycling into it. CameraOrbit hides the mirror and
// look controls, and CameraSopir then changes the mode without bringing them back.
TEST_F(CameraScene, CameraSopirAfterCameraOrbitKeepsMirrorAndLooksHidden) {
    Start();
    Press("c");
    Press("c");
    Press("c");  // into Driver: shown
    ASSERT_TRUE(MirrorShown());
    cam->CameraOrbit();
    run.Step(1);
    EXPECT_EQ(Current(cam), static_cast<int>(ModeEnum::Orbit));
    EXPECT_FALSE(MirrorShown());
    EXPECT_FALSE(LooksShown());
    cam->CameraSopir();
    run.Step(1);
    EXPECT_EQ(Current(cam), static_cast<int>(ModeEnum::Driver));
    EXPECT_FALSE(MirrorShown());
    EXPECT_FALSE(LooksShown());
}

TEST_F(CameraScene, DriverSitsOnTheEyeWithWideFieldOfView) {
    Start();
    cam->CameraSopir();
    // The vehicle turns after the mode is chosen, so a single frame must both move the camera onto
    // the eye and take up the eye's new rotation.
    vehicle->transform().SetRotation(jl::Euler(0, 30, 0));
    run.Step(1);
    const jl::Transform& eye = Named("Eye")->transform();
    EXPECT_LT(jl::Distance(camera().position(), eye.position()), 1e-4f);
    EXPECT_LT(jl::Angle(camera().rotation(), eye.rotation()), 0.01f);
    EXPECT_FLOAT_EQ(Named("MainCamera")->GetComponent<jl::Camera>()->fieldOfView, 75);
}

TEST_F(CameraScene, StartOptionSelectsTheModeAndDriverShowsTheMirror) {
    // The option has to be set before Start. Lower case is accepted for the mode name, and unlike
    // a CameraSopir call this way into Driver shows the mirror and look controls.
    jl::CommandLine::Set({.camera = "driver"});
    Start();
    run.Step(1);
    EXPECT_EQ(Current(cam), static_cast<int>(ModeEnum::Driver));
    EXPECT_TRUE(MirrorShown());
    EXPECT_TRUE(LooksShown());
}

TEST_F(CameraScene, UnknownStartOptionIsLoggedAndIgnored) {
    // The capture opens before Start so that it is listening when the option is read. The message
    // quotes the name as it was given, and the camera falls back to Follow.
    jl::LogCapture log;
    jl::CommandLine::Set({.camera = "Helicopter"});
    Start();
    run.Step(1);
    EXPECT_EQ(Current(cam), static_cast<int>(ModeEnum::Follow));
    EXPECT_TRUE(log.Contains("Unknown camera mode \"Helicopter\""));
}

TEST_F(CameraScene, ViewConfigOfTheVehicleReachesTheModes) {
    // This scene replaces the one from Start with a vehicle carrying its own view settings, which
    // is why the camera is looked up by hand below. The driverView entry "#busEye" refers to the
    // child by its id, not its name.
    Build(R"({ "name": "Bus", "tag": "Player",
               "components": [ { "type": "VehicleView", "viewDistance": 18, "viewHeight": 6,
                                 "driverView": "#busEye" } ],
               "children": [ { "id": "busEye", "name": "BusEye" } ] },)" +
          MainCamera());
    cam = Named("MainCamera")->GetComponent<CameraController>();
    run.Step(2);
    EXPECT_FLOAT_EQ(cam->Follow.distance, 18);
    EXPECT_FLOAT_EQ(cam->Follow.height, 6);
    // The one viewDistance feeds both Follow and Orbit.
    EXPECT_FLOAT_EQ(cam->Orbit.distance, 18);
    EXPECT_EQ(cam->Driver.attachTarget, &Named("BusEye")->transform());
}

TEST_F(CameraScene, DestroyedVehicleWithoutSuccessorLeavesTheCameraInPlace) {
    Start();
    cam->CameraSopir();
    run.Step(2);
    const jl::Vec3 before = camera().position();
    // No other vehicle can take over as the target, so the target must become null, not dangle.
    // The position is compared exactly: even a slight drift afterwards fails.
    jl::Destroy(vehicle);
    run.Step(3);
    EXPECT_EQ(cam->target, nullptr);
    EXPECT_EQ(camera().position(), before);
    Press("c");  // every mode copes without a target
    Press("c");
    Press("c");
}

// --- Follow ---

TEST_F(CameraScene, FollowKeepsItsAimBelowOneMetrePerSecond) {
    Start();
    // Driving north at 8 m/s settles the aim at 0. DeltaAngle makes an angle just under 360 count
    // as close to 0 too.
    Drive({0, 0, 8}, 120);  // forwards, north
    EXPECT_NEAR(jl::DeltaAngle(0, cam->Follow.m_smoothTargetAngle), 0, 0.5f);
    // At 0.7 m/s the velocity points east but is below the threshold. If it were followed, the aim
    // would turn towards 90.
    Drive({0.7f, 0, 0}, 180);  // creeping east
    EXPECT_NEAR(jl::DeltaAngle(0, cam->Follow.m_smoothTargetAngle), 0, 0.5f);
    EXPECT_LT(camera().position().z, vehicle->transform().position().z - 5) << "still behind";
}

TEST_F(CameraScene, FollowSwingsRoundWhenReversingFaster) {
    Start();
    Drive({0, 0, 8}, 60);
    ASSERT_LT(camera().position().z, vehicle->transform().position().z);
    // 4 m/s is above the threshold, so the direction of travel sets the aim although the nose
    // still points north. The absolute value is taken because 180 and -180 are the same direction.
    Drive({0, 0, -4}, 300);  // reversing south, the vehicle still faces north
    EXPECT_NEAR(std::fabs(jl::DeltaAngle(0, cam->Follow.m_smoothTargetAngle)), 180, 1);
    EXPECT_GT(camera().position().z, vehicle->transform().position().z + 5)
        << "the camera now trails the vehicle's travel, in front of its nose";
    const jl::Vec3 look = camera().forward();
    // A z below -0.8 allows up to about 37° away from due south, which leaves room for the
    // camera's downward tilt.
    EXPECT_LT(look.z, -0.8f) << "looking south, the way it travels";
}

TEST_F(CameraScene, FollowWithoutVelocityUsesTheHeading) {
    Start(R"(, "Follow": { "followVelocity": false })");
    vehicle->transform().SetRotation(jl::Euler(0, 90, 0));
    // The vehicle is turned but not driven, so its heading of 90 is all there is to aim by. After
    // 240 frames of smoothing the camera should be 10 m to the west, at x - 10.
    run.Step(240);
    EXPECT_NEAR(jl::DeltaAngle(camera().eulerAngles().y, 90), 0, 0.5f);
    EXPECT_NEAR(camera().position().x, vehicle->transform().position().x - 10, 0.2f);
}

// --- Orbit ---

class OrbitScene : public CameraScene {
protected:
    // `more` adds further objects to the scene's JSON. The 30 frames let the camera settle before
    // a test measures it.
    void StartOrbit(const std::string& more = "") {
        Start(R"(, "mode": "Orbit")", more);
        run.Step(30);
    }
    // The wall is 0.5 thick and centred on z -5, so its faces are at -4.75 and -5.25. At 20 by 20
    // it is too large for the camera to see past.
    void AddWall(int layer) {
        jl::GameObject* wall = jl::GameObject::Create("Wall");
        wall->SetLayer(layer);
        wall->transform().SetPosition({0, 2, -5});
        wall->AddComponent<jl::BoxCollider>()->size = {20, 20, 0.5f};
    }
    // Fingers are numbered by their place in the list, so the down, move and up calls of one
    // gesture must give the points in the same order.
    void Touches(jl::InputEvent::Type type, std::initializer_list<jl::Vec2> points) {
        int finger = 0;
        for (jl::Vec2 p : points) jl::InputEvents::Push(jl::InputEvent::Touch(type, finger++, p));
    }
};

TEST_F(OrbitScene, PitchStaysWithinTwoAndEightyDegrees) {
    StartOrbit();
    // Positive speed drives the pitch down towards 2, negative speed up towards 80. The limits are
    // checked after each frame, so overshooting for a single frame fails. The negative run comes
    // last, which is why the pitch ends at 80.
    for (const float speed : {50.0f, -50.0f}) {
        cam->Orbit.velocityY = speed;
        for (int i = 0; i < 30; ++i) {
            run.Step(1);
            EXPECT_GE(cam->Orbit.rotationXAxis, 2.0f);
            EXPECT_LE(cam->Orbit.rotationXAxis, 80.0f);
        }
    }
    EXPECT_FLOAT_EQ(cam->Orbit.rotationXAxis, 80) << "a drag down far enough looks straight down";
}

TEST_F(OrbitScene, DragSpinsTheCameraWithDecayingSpeed) {
    StartOrbit();
    const float yaw0 = cam->Orbit.rotationYAxis;
    // The finger goes down in a frame of its own, so the move of 100 pixels in the next one has a
    // starting point to be measured from.
    Touches(jl::InputEvent::Type::TouchDown, {{400, 300}});
    run.Step(1);
    Touches(jl::InputEvent::Type::TouchMove, {{500, 300}});
    run.Step(1);
    Touches(jl::InputEvent::Type::TouchUp, {{500, 300}});
    run.Step(1);
    // The speed is taken after the finger has lifted, so from here on nothing feeds it and it can
    // only decay, while the yaw keeps turning with what is left.
    const float v0 = cam->Orbit.velocityX;
    EXPECT_GT(v0, 2.0f) << "a drag to the right turns the yaw up";
    run.Step(1);
    EXPECT_LT(cam->Orbit.velocityX, v0);
    EXPECT_GT(cam->Orbit.rotationYAxis, yaw0);
    run.Step(120);
    EXPECT_NEAR(cam->Orbit.velocityX, 0, 1e-3f);
}

TEST_F(OrbitScene, PinchDriftsTheDistanceToALimit) {
    StartOrbit();
    struct Case {
        float step;  // pixels each finger moves outwards a frame
        float limit;
    };
    // Pinching in drifts out to 50, spreading drifts in to 3. Over 250 frames of half a pixel,
    // each finger moves 125 pixels, so the spread goes from 200 to 75 or to 325 and the fingers
    // never cross.
    for (const Case c : {Case{-0.5f, 50}, Case{0.5f, 3}}) {
        float spread = 200;
        Touches(jl::InputEvent::Type::TouchDown, {{640 - spread, 360}, {640 + spread, 360}});
        run.Step(1);
        float last = cam->Orbit.distance;
        for (int i = 0; i < 250; ++i) {
            spread += c.step;
            Touches(jl::InputEvent::Type::TouchMove, {{640 - spread, 360}, {640 + spread, 360}});
            run.Step(1);
            // Progress is measured as the distance left to the limit, so one check serves both
            // directions. The small slack lets the value rest at the limit.
            EXPECT_LE(std::fabs(cam->Orbit.distance - c.limit), std::fabs(last - c.limit) + 1e-4f)
                << "drifts steadily towards the limit";
            last = cam->Orbit.distance;
        }
        Touches(jl::InputEvent::Type::TouchUp, {{640 - spread, 360}, {640 + spread, 360}});
        // With the fingers lifted, these frames give the smoothed distance and the camera's own
        // position time to settle.
        run.Step(400);
        EXPECT_NEAR(cam->Orbit.distance, c.limit, 1.0f);
        EXPECT_NEAR(jl::Distance(camera().position(), vehicle->transform().position()),
                    cam->Orbit.distance, 1.0f)
            << "the camera itself follows the distance";
    }
}

TEST_F(OrbitScene, TouchOverTheInterfaceDoesNotTurnTheCamera) {
    // The panel's anchors span the whole canvas with no size offset, so the touch at (400, 300) is
    // bound to land on it.
    StartOrbit(R"(,
      { "name": "EventSystem", "components": [ { "type": "EventSystem" } ] },
      { "name": "Hud", "components": [ { "type": "Canvas" } ],
        "children": [ { "name": "Panel", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "Image" } ] } ] })");
    // The event system arrived after the mode was initialised: re-enable to pick it up.
    cam->SetEnabled(false);
    cam->SetEnabled(true);
    Touches(jl::InputEvent::Type::TouchDown, {{400, 300}});
    run.Step(1);
    Touches(jl::InputEvent::Type::TouchMove, {{500, 300}});
    run.Step(2);
    EXPECT_TRUE(cam->Orbit.uiBlocking);
    // The same drag without a panel turns the camera, so a speed of exactly 0 means the move was
    // ignored from the start.
    EXPECT_FLOAT_EQ(cam->Orbit.velocityX, 0);
    Touches(jl::InputEvent::Type::TouchUp, {{500, 300}});
    run.Step(1);
}

// Seen from behind (yaw 0, pitch 20) the camera sits 10 m back; a wall 5 m behind the vehicle,
// found by a real sphere cast that skips the vehicle's own collider, stops it in front.
TEST_F(OrbitScene, CameraStopsAtAWallBetweenItAndTheVehicle) {
    AddWall(0);
    StartOrbit();
    const jl::Vec3 p = camera().position();
    // The near face is at -5 + 0.25 = -4.75. Together the two bounds leave the camera a gap of
    // less than 0.45 m in front of it.
    EXPECT_GT(p.z, -4.75f) << "in front of the wall's face, not behind it";
    EXPECT_LT(p.z, -4.3f) << "right at the wall";
}

TEST_F(OrbitScene, WallsOnTheIgnoreRaycastLayerDoNotStopIt) {
    AddWall(jl::kIgnoreRaycastLayer);
    StartOrbit();
    EXPECT_NEAR(jl::Distance(camera().position(), vehicle->transform().position()), 10 - 0.3f,
                0.05f)
        << "the full distance, less the near plane";
    // At a pitch of 20 the 9.7 m reach back about 9.1 m, well beyond the wall's far face at -5.25.
    EXPECT_LT(camera().position().z, -9);
}

TEST_F(OrbitScene, WithCollisionsOffTheCameraGoesThroughTheWall) {
    AddWall(0);
    // Start is called directly because StartOrbit has no way to pass the extra camera setting.
    // With collisions off the near plane is not taken off either, so the distance is the full 10.
    Start(R"(, "mode": "Orbit", "cameraCollisions": false)");
    run.Step(30);
    EXPECT_NEAR(jl::Distance(camera().position(), vehicle->transform().position()), 10, 0.05f);
}

}  // namespace

namespace {

// The driving scene as shipped: the camera finds the player's vehicle, the mirror starts hidden,
// and the HUD's camera button cycles the modes with the mirror and look controls following.
TEST(DriveSceneCameras, CameraButtonCyclesAndTheDriverSeatShowsMirrorAndLooks) {
    // Options live beyond a single test, so a camera mode left over from another one must not
    // choose the starting mode here.
    jl::CommandLine::Clear();
    jl::HeadlessRunner run(1.0f / 60);
    // The game type is stored before the scene loads, so it is in place when the scene starts.
    jl::Prefs::SetString("GameType", "FreePractice");
    ASSERT_TRUE(run.LoadScene("Drive"));
    run.Step(3);
    auto* cam = Named("MainCamera")->GetComponent<CameraController>();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->target, nullptr);
    EXPECT_TRUE(cam->target->gameObject().CompareTag("Player"));
    jl::GameObject* mirror = Named("Spion");
    jl::GameObject* looks = Named("CameraLooks");
    ASSERT_TRUE(mirror && looks);
    EXPECT_FALSE(mirror->activeSelf());
    auto* button = Named("CameraButton")->GetComponent<jl::Button>();
    ASSERT_NE(button, nullptr);
    const ModeEnum order[] = {ModeEnum::Orbit, ModeEnum::Cinematic, ModeEnum::Driver,
                              ModeEnum::Follow};
    for (const ModeEnum m : order) {
        // The button's handlers are called directly, without a pointer or a hit test. This checks
        // what the button is wired to in the scene, not whether it can be reached on the screen.
        jl::InvokeAll(button->onClick);
        run.Step(1);
        EXPECT_EQ(cam->m_prevMode, static_cast<int>(m));
        EXPECT_EQ(mirror->activeSelf(), m == ModeEnum::Driver);
        EXPECT_EQ(looks->activeSelf(), m == ModeEnum::Driver);
    }
    auto* minimap = Named("MinimapCamera");
    ASSERT_NE(minimap, nullptr);
    // The minimap camera must stay over the vehicle in x and z; its height is left out of the
    // comparison.
    EXPECT_NEAR(minimap->transform().position().x, cam->target->position().x, 1e-3f);
    EXPECT_NEAR(minimap->transform().position().z, cam->target->position().z, 1e-3f);
}

}  // namespace
