// A crossing on the ferry as the scene authors it (the ferry template and a real car on
// wheels): to the door marker, the ramp opens, on board the closing zone closes it, at the
// sail marker the ferry sails with the car aboard, and at the far quay the car is let go and
// drives off over the bow.
#include <gtest/gtest.h>

#include "input/game_input.h"
#include "jobs_test_util.h"
#include "platform/animation.h"

using namespace jobs_test;

namespace {

// Two quays 180 m apart (tops at y 0), the ferry docked stern-to at the south one, its path
// straight across to the north one, whose end has the plate that meets a ferry's bow.
std::string Harbour() {
    return R"(
    { "name": "SouthQuay", "position": [0, -1, -40],
      "components": [ { "type": "BoxCollider", "size": [30, 2, 80] } ] },
    { "name": "NorthQuay", "position": [0, -1, 256.6],
      "components": [ { "type": "BoxCollider", "size": [30, 2, 80] } ] },
    { "name": "Ferry", "template": "jobs/ferry", "position": [0, 0, 18.3],
      "override": { "WaypointMover": { "waypointsHolder": "#route" } } },
    { "id": "route", "name": "Route", "components": [ { "type": "WaypointsHolder" } ],
      "children": [
        { "position": [0, 0, 60], "components": [ { "type": "Waypoint" } ] },
        { "position": [0, 0, 198.3],
          "components": [ { "type": "Waypoint", "callFunction": "Hilang" } ] } ] },
    { "name": "Linkspan", "position": [0, 0, 216.6], "rotation": [0, 180, 0], "children": [
        { "position": [0, -0.1, 1], "components": [ { "type": "BoxCollider", "size": [8.4, 0.2, 3] } ] } ] })";
}

class FerryCrossing : public ::testing::Test {
protected:
    void SetUp() override {
        drive_test::ResetGameState();
        gm = drive.Start("vehicles/Vehicle0", JobButtonFields(),
                         R"(, { "name": "Ground", "position": [0, -50, 0] })" + JobButtons() +
                             "," + Harbour());
    }
    jl::Vec3 Car() const { return gm->player->transform().position(); }
    // Drives on (full throttle) until done() or the time is up; then brakes to a stand.
    template <class Done>
    bool DriveUntil(Done done, float seconds = 30) {
        GameInput::brakeAmount = 0;
        GameInput::accelAmount = 1;
        bool reached = false;
        for (float t = 0; t < seconds && !(reached = done()); t += drive.run.frameTime())
            drive.run.Step(1);
        GameInput::accelAmount = 0;
        GameInput::brakeAmount = 1;
        drive.run.StepSeconds(3);
        GameInput::brakeAmount = 0;
        return reached;
    }
    bool Shown(const char* b) { return Named(b)->activeSelf(); }

    drive_test::Drive drive{1.0f / 50};
    GameManager* gm = nullptr;
};

}  // namespace

TEST_F(FerryCrossing, DoorRampDeckSailAndOffOverTheBowAtTheFarQuay) {
    ASSERT_TRUE(gm && gm->player);
    gm->player->transform().SetPosition(jl::Vec3(0, 0.5, -45));
    drive.run.Step(5);

    ASSERT_TRUE(DriveUntil([&] { return Shown("ButtonPintuKapal"); })) << "at the door marker";
    gm->TombolPintuKapal();
    auto* ramp = Named("Ferry")->transform().Find("PintuKapal/Pintu");
    ASSERT_TRUE(ramp);
    EXPECT_TRUE(ramp->gameObject().GetComponent<jl::Animator>()->IsInState("Buka"));
    drive.run.StepSeconds(2);  // the ramp comes down onto the quay
    EXPECT_FALSE(Shown("ButtonPintuKapal"));

    ASSERT_TRUE(DriveUntil([&] { return gm->KapalTutup; })) << "over the ramp into the closing zone";
    EXPECT_TRUE(ramp->gameObject().GetComponent<jl::Animator>()->IsInState("Tutup"));
    ASSERT_TRUE(DriveUntil([&] { return Shown("ButtonKapal"); })) << "on to the sail marker";
    EXPECT_GT(Car().y, -0.2f) << "on the deck, not fallen off";

    gm->TombolKapalMaju();
    EXPECT_EQ(gm->player->transform().parent(), &Named("Ferry")->transform());
    const jl::Vec3 aboard = Car() - Named("Ferry")->transform().position();
    auto* mover = Named("Ferry")->GetComponent<WaypointMover>();
    for (int i = 0; i < 60 * 50 && mover->currentWaypoint != -1; ++i) {
        drive.run.Step(1);
        if (i == 500) {
            EXPECT_GT(Named("Ferry")->transform().position().z, 40) << "at sea";
            EXPECT_LT(jl::Distance(Car() - Named("Ferry")->transform().position(), aboard), 0.05f)
                << "riding with the ferry";
        }
    }
    ASSERT_EQ(mover->currentWaypoint, -1) << "the ferry reached the far quay";
    EXPECT_EQ(gm->player->transform().parent(), nullptr) << "let go by Hilang";
    EXPECT_FALSE(gm->player->GetComponent<jl::Rigidbody>()->isKinematic);

    ASSERT_TRUE(DriveUntil([&] { return Car().z > 225; })) << "off over the bow";
    EXPECT_GT(Car().y, -0.2f) << "onto the quay, not into the water";
    EXPECT_NEAR(Car().x, 0, 2.0f);
}
