// The driving scene as a player meets it: the scene file, the vehicle templates, the HUD under
// touches and the keyboard.
#include <gtest/gtest.h>

#include <cmath>

#include "drive_test_util.h"
#include "input/autopilot.h"
#include "input/car_input.h"
#include "platform/cmdline.h"
#include "platform/input.h"
#include "platform/scenes.h"
#include "scene/vehicle_holders.h"

using namespace drive_test;
using jl::InputEvent;
using jl::InputEvents;
using jl::Prefs;

namespace {

// Loads the shipped driving scene and vehicle templates and checks them by playing: touches and
// keys go in as input events, frames are stepped, and the results are read from the GameManager,
// GameInput and named objects. The DriveFile fixture resets the game state, loads the scene and
// runs one frame before each of its tests. The template tests work without the fixture, as they
// inspect prefabs directly or load the scene once per vehicle, and the autopilot tests check both
// a whole drive and the steering formula.
class DriveFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the load, since the scene reads stored preferences as it starts.
        ResetGameState();
        ASSERT_TRUE(run.LoadScene("Drive"));
        run.Step(1);
        gm = jl::GameObject::FindWithTag("GameController")->GetComponent<GameManager>();
        ASSERT_NE(gm, nullptr);
    }
    void Tap(jl::Vec2 p) {
        InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchDown, 0, p));
        run.Step(1);
        InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchUp, 0, p));
        run.Step(1);
    }
    // Sends one change of state and runs a frame; a key pressed here stays down until the matching
    // call with false.
    void Key(const char* key, bool down) {
        InputEvents::Push(InputEvent::Key(key, down));
        run.Step(1);
    }
    // Signed: reversing gives a negative speed, which the keyboard test relies on.
    float Speed() const { return gm->m_vehicle->speed(); }

    jl::HeadlessRunner run{1.0f / 50};  // a 1280 × 720 screen, the HUD's reference size
    GameManager* gm = nullptr;
};

// Screen centres of HUD controls (see scenes/drive/hud.json).
const jl::Vec2 kAccelerator{1280 - 20 - 65, 30 + 105};
// Works out at 640, 574.
const jl::Vec2 kHeadlights{640, 720 - 100 - 46};
// Works out at 266, 394.
const jl::Vec2 kLeftDoor{226 + 40, 720 - 286 - 40};

}  // namespace

TEST_F(DriveFile, StartsAFreeDriveWithTheFirstVehicleAtTheSpawnPoint) {
    EXPECT_EQ(Prefs::GetString("GameType"), "FreePractice");  // the default until a menu sets it
    ASSERT_NE(gm->player, nullptr);
    EXPECT_EQ(gm->player->name(), "Hatchback");
    EXPECT_LT(jl::Distance(gm->player->transform().position(),
                           Named("Spawnpoint1")->transform().position()),
              0.6f);
    EXPECT_TRUE(gm->player->GetComponent<CarInput>()->enabled());
    // Every child of TeleportParent has to become a teleport position, so adding one to the scene
    // needs no change here.
    EXPECT_EQ(gm->teleportPositions.size(),
              static_cast<size_t>(Named("TeleportParent")->transform().childCount()));
    EXPECT_GE(gm->teleportPositions.size(), 3u);
    EXPECT_TRUE(Named("TrafficMedium")->activeSelf());
    EXPECT_EQ(Find<jl::Text>("Uang")->text, "10,000");
    EXPECT_TRUE(Named("KontrolTombol")->activeSelf());
    EXPECT_FALSE(Named("KontrolSetir")->activeSelf());
}

TEST_F(DriveFile, AcceleratorPedalAndHeadlightButtonWorkByTouch) {
    run.StepSeconds(1);  // settle on the ground
    InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchDown, 0, kAccelerator));
    // The finger stays down for all these frames, so one press event must keep the pedal at full.
    run.StepSeconds(3);
    EXPECT_FLOAT_EQ(GameInput::accelAmount, 1);
    EXPECT_GT(Speed(), 3);
    InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchUp, 0, kAccelerator));
    run.Step(1);
    EXPECT_FLOAT_EQ(GameInput::accelAmount, 0);

    Tap(kHeadlights);
    // One tap has to change three things together: the flag, the light object and the lamp's
    // material.
    EXPECT_TRUE(gm->isShowing);
    EXPECT_TRUE(gm->LampuNyalaDepan->activeSelf());
    EXPECT_EQ(gm->LampuDepan->sharedMaterial(), gm->LampuPutih);
}

TEST_F(DriveFile, KeyboardDrivesAndSwitchesLamps) {
    run.StepSeconds(1);
    Key("w", true);
    run.StepSeconds(3);
    EXPECT_GT(Speed(), 3);
    Key("w", false);
    Key("s", true);  // moving: brakes, with the brake lamps
    EXPECT_FLOAT_EQ(GameInput::brakeAmount, 1);
    EXPECT_EQ(gm->LampuBelakang->sharedMaterial(), gm->LampuMerah);
    // The key is still held from above; nothing is pressed again between braking and reversing.
    run.StepSeconds(4);
    EXPECT_LT(Speed(), 0.5f);
    run.StepSeconds(1);  // stopped: the same key now drives backwards
    EXPECT_LT(Speed(), -0.2f);
    // The same rear lamp, red while braking, must turn white once the vehicle backs up.
    EXPECT_EQ(gm->LampuBelakang->sharedMaterial(), gm->LampuPutih);
    Key("s", false);
    EXPECT_FLOAT_EQ(GameInput::accelAmount, 0);

    Key("q", true);
    EXPECT_TRUE(gm->isKiri);
    // Hazard replaces the left indicator, so the indicator has to be on first for this to prove
    // anything.
    Key("h", true);
    EXPECT_TRUE(gm->isHazard);
    EXPECT_FALSE(gm->isKiri);
    Key("l", true);
    EXPECT_TRUE(gm->isShowing);
    Key("p", true);
    EXPECT_TRUE(gm->RemStatus);
}

TEST_F(DriveFile, LeftDoorButtonSwingsTheDoorOut) {
    // The child is measured because turning a hinge leaves the hinge's own position where it was
    // and moves what hangs from it.
    jl::Transform* panel = gm->PintuKiri->GetChild(0);
    // Taken in the vehicle's own space, so that movement of the vehicle itself does not count as
    // movement of the door.
    const jl::Vec3 closed = gm->player->transform().InverseTransformPoint(panel->position());
    Tap(kLeftDoor);
    EXPECT_TRUE(gm->rotateKiri);
    run.StepSeconds(2);
    const jl::Vec3 open = gm->player->transform().InverseTransformPoint(panel->position());
    EXPECT_LT(open.x, closed.x - 0.25f);  // out to the vehicle's left
}

TEST_F(DriveFile, FallingIntoTheSeaEndsInTheMenu) {
    // Puts the vehicle over the water instead of driving it there.
    gm->player->transform().SetPosition({0, 2, 480});
    run.StepSeconds(1);
    EXPECT_TRUE(gm->Laut);
    EXPECT_TRUE(Named("PanelFailed")->activeSelf());
    // The failure panel stays up for a while first; the menu is due by 3.2 s after the move.
    run.StepSeconds(2.2f);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Menu");
}

TEST(VehicleTemplates, EachCarriesWhatTheSceneUses) {
    jl::HeadlessRunner run;
    for (const char* path : {"vehicles/Vehicle0", "vehicles/Vehicle1", "vehicles/Vehicle2",
                             "vehicles/Vehicle3", "vehicles/Vehicle4", "vehicles/Vehicle5"}) {
        const jl::Prefab* prefab = jl::Assets::Load<jl::Prefab>(path);
        ASSERT_NE(prefab, nullptr) << path;
        const jl::GameObject& v = prefab->root();
        EXPECT_EQ(v.tag(), "Player") << path;
        EXPECT_NE(v.GetComponent<jl::Rigidbody>(), nullptr) << path;
        EXPECT_NE(v.GetComponent<VehicleController>(), nullptr) << path;
        EXPECT_NE(v.GetComponent<VehicleAudio>(), nullptr) << path;
        ASSERT_NE(v.GetComponent<CarInput>(), nullptr) << path;
        // Templates carry their input switched off; the scene turns it on for the vehicle it
        // creates.
        EXPECT_FALSE(v.GetComponent<CarInput>()->enabled()) << path;
        // The argument true also counts wheels on inactive children.
        EXPECT_EQ(v.GetComponentsInChildren<jl::WheelCollider>(true).size(), 4u) << path;
        const auto* l = v.GetComponent<VehicleLamp>();
        ASSERT_NE(l, nullptr) << path;
        for (const jl::Renderer* r : {l->LampuBelakang, l->LampuDepan, l->LampuRetingKanan,
                                      l->LampuRetingKiri, l->LampuBelakangG, l->LampuRetingKananG,
                                      l->LampuRetingKiriG, l->StroboLamp, l->StroboList})
            EXPECT_NE(r, nullptr) << path;
        // The light objects must exist yet start off, so that a new vehicle does not appear with
        // its lights burning.
        for (const jl::GameObject* o :
             {l->LampuNyalaDepan, l->LampuNyalaBelakang, l->LampuJauh, l->Reting})
            EXPECT_TRUE(o && !o->activeSelf()) << path;
        for (const jl::Material* m : {l->LampuMati, l->LampuKuning, l->LampuMerah, l->LampuPutih,
                                      l->LampuStroboOff, l->LampuStroboOn})
            EXPECT_NE(m, nullptr) << path;
        const auto* d = v.GetComponent<VehicleDoors>();
        ASSERT_NE(d, nullptr) << path;
        for (const jl::Transform* t : {d->PintuKiri, d->PintuDouble1, d->PintuDouble2,
                                       d->PintuKanan, d->PintuAtas, d->PintuBawah})
            EXPECT_NE(t, nullptr) << path;
        const auto* w = v.GetComponent<VehicleWiper>();
        ASSERT_NE(w, nullptr) << path;
        for (const jl::GameObject* wiper : {w->WiperKiri, w->WiperKanan}) {
            ASSERT_NE(wiper, nullptr) << path;
            const auto* animator = wiper->GetComponent<jl::Animator>();
            // The animator is disabled but already has its controller, so enabling it is enough to
            // start the wiper.
            EXPECT_TRUE(animator && !animator->enabled() && animator->controller) << path;
        }
        EXPECT_NE(w->SuaraWiper->GetComponent<jl::AudioSource>(), nullptr) << path;
    }
}

// Id 0, the default, is covered by the free drive test, which expects the Hatchback.
TEST(VehicleTemplates, CarIdChoosesTheKind) {
    for (const auto& [id, name] : {std::pair{1, "Sedan"}, std::pair{2, "PickUp"},
                                   std::pair{3, "Minibus"}, std::pair{4, "Bus"},
                                   std::pair{5, "Truck"}}) {
        jl::HeadlessRunner run(1.0f / 50);
        ResetGameState();
        // Stored after the reset and before the load, because the vehicle is chosen while the
        // scene starts.
        Prefs::SetInt("CarID", id);
        ASSERT_TRUE(run.LoadScene("Drive"));
        run.Step(1);
        auto* gm = jl::GameObject::FindWithTag("GameController")->GetComponent<GameManager>();
        ASSERT_NE(gm->player, nullptr);
        EXPECT_EQ(gm->player->name(), name);
    }
}

TEST(AutopilotDrive, FollowsTheRingRoadThroughGameInput) {
    jl::HeadlessRunner run(1.0f / 50);
    ResetGameState();
    // Set before the load so that the scene finds the option when it starts.
    jl::CommandLine::Set({.autopilot = true});
    ASSERT_TRUE(run.LoadScene("Drive"));
    const jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    const jl::Vec3 start = player->transform().position();
    run.StepSeconds(12);
    // The command line belongs to the process, so it is cleared before the checks and later tests
    // do not drive themselves.
    jl::CommandLine::Clear();
    const jl::Vec3 p = player->transform().position();
    EXPECT_GT(p.z, start.z + 30);            // on its way north along the ring's west side
    EXPECT_LT(std::fabs(p.x - start.x), 5);  // and still on its northbound lanes
}

TEST(AutopilotDrive, SteersTowardsItsAim) {
    const jl::Vec3 at{0, 0, 0}, north{0, 0, 1};
    EXPECT_FLOAT_EQ(Autopilot::SteerTowards(at, north, {0, 0, 10}, 35), 0);
    EXPECT_GT(Autopilot::SteerTowards(at, north, {3, 0, 10}, 35), 0);  // right of the nose
    EXPECT_LT(Autopilot::SteerTowards(at, north, {-3, 0, 10}, 35), 0);
    // The target is 90 degrees to the right, far over the 35 of full lock, so the result is
    // limited to 1. The earlier target at 3, 10 is about 17 degrees off and stays below that.
    EXPECT_FLOAT_EQ(Autopilot::SteerTowards(at, north, {10, 0, 0}, 35), 1);  // beyond full lock
}
