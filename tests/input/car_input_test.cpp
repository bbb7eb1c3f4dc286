// Input routing of the player's vehicle: smoothing per physics step, the three steering sources,
// tilt angles, and the tilt axis across scenes.
#include "input/car_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "input/game_input.h"
#include "input/setir.h"
#include "input/transmisi.h"
#include "input/vehicle_input.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/virtual_input.h"
#include "scene/drive_test_util.h"

using drive_test::Build;
using drive_test::Find;
using drive_test::ResetGameState;
using jl::Prefs;

namespace {

// A floating vehicle whose CarInput runs; 50 frames a second, one physics step each.
class Routing : public ::testing::Test {
protected:
    // The control amounts are static and outlive a test, so each test starts from a reset. The
    // fixture's runner already exists when this is called.
    void SetUp() override { ResetGameState(); }
    // Writes the scheme before the scene is built, so the vehicle starts with it; a null scheme
    // leaves the preference unwritten. Tests store the result in input, which Steps() reads.
    CarInput* Vehicle(const char* scheme) {
        if (scheme) Prefs::SetString("Setir", scheme);
        Build(R"({ "name": "Car", "tag": "Player", "components": [
                   { "type": "Rigidbody", "useGravity": false }, { "type": "VehicleController" },
                   { "type": "CarInput" } ] })");
        run.Step(1);  // starts; its first step ran before the test's amounts
        return Find<CarInput>("Car");
    }
    // Advances the game by n steps and returns the chosen CarInput field after each one. The
    // member pointer lets one helper serve Steer and Brake alike. The input field must be set
    // first, as it is null until then.
    std::vector<float> Steps(int n, float CarInput::*value) {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            run.Step(1);
            out.push_back(input->*value);
        }
        return out;
    }
    jl::HeadlessRunner run{1.0f / 50};
    CarInput* input = nullptr;
};

// The size check guards the indexing of want below. Being an ASSERT in a helper, it leaves only
// this function, and the test that called it goes on.
void ExpectSeries(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " step " << i + 1;
}

}  // namespace

TEST_F(Routing, SmoothingRatesPerPhysicsStep) {
    input = Vehicle("Tombol");
    GameInput::steerAmount = 1;
    GameInput::accelAmount = 1;
    GameInput::brakeAmount = 1;
    GameInput::handbrakeAmount = 1;
    std::vector<float> steer, accel, brake, hand;
    // All four values are read after the same step. Calling Steps() once per value would move the
    // game on each time and shift the later series.
    for (int i = 0; i < 20; ++i) {
        run.Step(1);
        steer.push_back(input->Steer);
        accel.push_back(input->Accell);
        brake.push_back(input->Brake);
        hand.push_back(input->Handbrake);
    }
    std::vector<float> steerWant, accelWant;
    // Starts at 1 because the first value is read after one step has run. Steering gains 0.1 a
    // step and reaches 1 at step 10, where it is capped; the throttle gains 0.05.
    for (int i = 1; i <= 20; ++i) {
        steerWant.push_back(std::min(1.0f, 0.1f * i));
        accelWant.push_back(0.05f * i);
    }
    ExpectSeries(steer, steerWant, "steer");     // full at the 10th step
    ExpectSeries(accel, accelWant, "throttle");  // full at the 20th
    ExpectSeries({brake.begin(), brake.begin() + 4}, {0.4f, 0.8f, 1, 1}, "brake");
    ExpectSeries({hand.begin(), hand.begin() + 3}, {0.5f, 1, 1}, "handbrake");

    GameInput::steerAmount = 0;
    GameInput::brakeAmount = 0;
    // Letting go eases back at the same 0.1 a step from the full 1, and does not drop to zero at
    // once.
    ExpectSeries(Steps(3, &CarInput::Steer), {0.9f, 0.8f, 0.7f}, "steer released");
}

TEST_F(Routing, BrakeReleaseComesBackInThreeSteps) {
    input = Vehicle("Tombol");
    GameInput::brakeAmount = 1;
    ExpectSeries(Steps(3, &CarInput::Brake), {0.4f, 0.8f, 1.0f}, "pressed");
    GameInput::brakeAmount = 0;
    // Falls by 0.4 a step: 1 to 0.6 to 0.2, and the third step stops at 0 instead of going on to
    // -0.2.
    ExpectSeries(Steps(3, &CarInput::Brake), {0.6f, 0.2f, 0}, "released");
}

TEST_F(Routing, ValuesReachTheVehicleEveryStep) {
    input = Vehicle("Tombol");
    GameInput::accelAmount = -1;  // the reverse-drive control
    GameInput::steerAmount = -1;
    // Four steps at 0.05 and 0.1 make 0.2 and 0.4, both negative here because the amounts are.
    run.Step(4);
    auto* v = Find<VehicleController>("Car");
    EXPECT_FLOAT_EQ(v->throttleInput, -0.2f);
    EXPECT_FLOAT_EQ(v->steerInput, -0.4f);
    EXPECT_FLOAT_EQ(v->brakeInput, 0);
}

TEST_F(Routing, WheelSchemeSteersWithTheWheelAtOnce) {
    input = Vehicle("Setir");
    GameInput::steerAmount = -1;  // ignored in this scheme
    Setir::wheelAngle = 250;
    run.Step(1);
    // An angle of 250 gives 0.5 and one of -500 gives -1. Both are reached in a single step, where
    // the button scheme would have moved by only 0.1.
    EXPECT_FLOAT_EQ(input->Steer, 0.5f);
    Setir::wheelAngle = -500;
    run.Step(1);
    EXPECT_FLOAT_EQ(input->Steer, -1);
}

TEST_F(Routing, UnknownOrMissingSchemeSteersAsButtons) {
    for (const char* scheme : {"", "Gamepad"}) {
        // A new runner for each scheme, so the second pass does not find the vehicle of the first.
        jl::HeadlessRunner local(1.0f / 50);
        ResetGameState();
        Prefs::SetString("Setir", scheme);
        Build(R"({ "name": "Car", "components": [ { "type": "Rigidbody", "useGravity": false },
                   { "type": "VehicleController" }, { "type": "CarInput" } ] })");
        local.Step(1);
        GameInput::steerAmount = 1;
        local.Step(2);
        // Two steps at the button rate of 0.1 each.
        EXPECT_NEAR(Find<CarInput>("Car")->Steer, 0.2f, 1e-6f) << "'" << scheme << "'";
    }
}

TEST(Tilt, AnglesMapToSteering) {
    struct Case {
        jl::Vec3 a;
        float steer;
    };
    // Steering follows the angle away from straight down, with 90 degrees as full: 45 degrees
    // gives 0.5, and 30 degrees to the left gives -1/3. Angles beyond 90 stay at full, as for 0.5,
    // 0.5. With neither a sideways nor a downward part, as in the zero vector or a device lying
    // flat, the result is 0.
    for (const Case c : {Case{{0, -1, 0}, 0}, Case{{1, 0, 0}, 1}, Case{{-1, 0, 0}, -1},
                         Case{{0.707f, -0.707f, 0}, 0.5f}, Case{{-0.5f, -0.866f, 0}, -1.0f / 3},
                         Case{{0, 0, 0}, 0}, Case{{0.5f, 0.5f, 0}, 1}, Case{{-0.3f, 0.9f, 0}, -1},
                         Case{{0, 0, -1}, 0}})
        EXPECT_NEAR(TiltSteering(c.a), c.steer, 1e-4f) << c.a.x << ", " << c.a.y << ", " << c.a.z;
}

TEST_F(Routing, TiltSchemeSteersWithTheAccelerometer) {
    input = Vehicle("Tilt");
    EXPECT_TRUE(input->Tilt);
    EXPECT_TRUE(jl::CrossInput::AxisExists("Horizontal"));
    jl::InputEvents::Push(jl::InputEvent::Accelerometer({0.707f, -0.707f, 0}));
    run.Step(2);  // written in a frame, read by the next frame's step
    // The device is turned by 45 degrees, which is half steering. Two steps of button smoothing
    // would have reached only 0.2, so tilt is passed on directly.
    EXPECT_NEAR(input->Steer, 0.5f, 1e-3f);
}

TEST(TiltScenes, SecondSceneInTiltSteersNormally) {
    // Each pass builds and destroys a whole game in the same process, so anything static the first
    // scene left behind meets the second one.
    for (int scene = 0; scene < 2; ++scene) {
        jl::HeadlessRunner run(1.0f / 50);
        ResetGameState();
        Prefs::SetString("Setir", "Tilt");
        jl::LogCapture cap;
        Build(R"({ "name": "Car", "components": [ { "type": "Rigidbody", "useGravity": false },
                   { "type": "VehicleController" }, { "type": "CarInput" } ] })");
        run.Step(1);
        jl::InputEvents::Push(jl::InputEvent::Accelerometer({-1, 0, 0}));
        run.Step(2);
        EXPECT_NEAR(Find<CarInput>("Car")->Steer, -1, 1e-3f) << "scene " << scene;
        // This warning in the second pass would mean that the first vehicle had kept its axis
        // registered.
        EXPECT_FALSE(cap.Contains("There is already a virtual axis named")) << "scene " << scene;
    }
    EXPECT_FALSE(jl::CrossInput::AxisExists("Horizontal"));  // removed with the vehicle
}

TEST_F(Routing, DisabledInputGivesItsTiltAxisBackAndTakesItAgain) {
    input = Vehicle("Tilt");
    input->SetEnabled(false);
    // No step runs between the calls: the axis has to go and come back within SetEnabled itself.
    EXPECT_FALSE(jl::CrossInput::AxisExists("Horizontal"));
    input->SetEnabled(true);
    EXPECT_TRUE(jl::CrossInput::AxisExists("Horizontal"));
}

TEST_F(Routing, HeldBrakeFlagBrakesFully) {
    input = Vehicle("Tombol");
    input->BrakeCar = true;
    run.Step(1);
    // Full after one step, though the brake amount was never set and smoothing would have given
    // 0.4 at most.
    EXPECT_EQ(Find<VehicleController>("Car")->brakeInput, 1);
}

TEST(VehicleInputDrive, PullingBackBrakesOrReversesBySpeed) {
    struct Case {
        float v, vertical, throttle, brake;
    };
    // Pulling back at speed 5 brakes, but at 0 or 0.1 it reverses. Pushing forward while rolling
    // back at -2 brakes as well, and a small push of 0.05 does nothing.
    for (const Case c : {Case{0, -1, -1, 0}, Case{5, -1, 0, 1}, Case{-2, 1, 0, 1},
                         Case{0.1f, -0.5f, -0.5f, 0}, Case{5, 1, 1, 0}, Case{0, 1, 1, 0},
                         Case{0, 0.05f, 0, 0}, Case{-2, -1, -1, 0}, Case{0.2f, 0.5f, 0.5f, 0}}) {
        // Both start at 9, a value no case expects, so an output that ChooseDrive failed to set
        // would show.
        float throttle = 9, brake = 9;
        // Splits the signed axis into a forward and a backward amount, neither below zero: -0.5
        // becomes 0 and 0.5.
        VehicleInput::ChooseDrive(c.v, std::max(0.0f, c.vertical), std::max(0.0f, -c.vertical),
                                  throttle, brake);
        EXPECT_FLOAT_EQ(throttle, c.throttle) << "v " << c.v << " vertical " << c.vertical;
        EXPECT_FLOAT_EQ(brake, c.brake) << "v " << c.v << " vertical " << c.vertical;
    }
}

TEST(VehicleInputDrive, KeysDriveTheVehicleBackwardsFromAStandstill) {
    jl::HeadlessRunner run(1.0f / 50);
    ResetGameState();
    Build(R"({ "name": "Car", "components": [ { "type": "Rigidbody", "useGravity": false },
               { "type": "VehicleController" }, { "type": "VehicleInput" } ] })");
    run.Step(1);
    jl::InputEvents::Push(jl::InputEvent::Key("s", true));
    jl::InputEvents::Push(jl::InputEvent::Key("space", true));
    // 25 steps of 1/50 second are half a second, enough at that rate for 1.5 and so for the full
    // 1.
    run.Step(25);  // the keys' axes ease in at 3 units a second
    auto* v = Find<VehicleController>("Car");
    EXPECT_FLOAT_EQ(v->throttleInput, -1);
    EXPECT_FLOAT_EQ(v->brakeInput, 0);
    EXPECT_FLOAT_EQ(v->handbrakeInput, 1);
}

TEST(TransmisiTest, ToggleTwiceReturnsToForward) {
    jl::HeadlessRunner run;
    // Mundur starts inactive and the image shows the forward sprite, which matches a gear that is
    // not in reverse; the first toggle has to change both.
    Build(R"({ "name": "Gear", "components": [ { "type": "Image", "sprite": "hud/gear_d" },
               { "type": "Transmisi", "ReverseSprite_D": "hud/gear_d", "ReverseSprite_R": "hud/gear_r",
                 "ReverseTarget": "#gear", "Maju": "#maju", "Mundur": "#mundur" } ], "id": "gear" },
             { "id": "maju", "name": "Maju" },
             { "id": "mundur", "name": "Mundur", "active": false })");
    auto* t = Find<Transmisi>("Gear");
    auto* image = Find<jl::Image>("Gear");
    t->ToggleReverse();
    EXPECT_TRUE(t->ReverseGear);
    EXPECT_EQ(image->sprite, t->ReverseSprite_R);
    EXPECT_FALSE(drive_test::Named("Maju")->activeSelf());
    EXPECT_TRUE(drive_test::Named("Mundur")->activeSelf());
    // The second toggle must restore all of it: the flag, the sprite and which of the two objects
    // is active.
    t->ToggleReverse();
    EXPECT_FALSE(t->ReverseGear);
    EXPECT_EQ(image->sprite, t->ReverseSprite_D);
    EXPECT_TRUE(drive_test::Named("Maju")->activeSelf());
    EXPECT_FALSE(drive_test::Named("Mundur")->activeSelf());
}
