// The ferry: the open-door button at the door marker, the closing zone holding the door closed,
// the sail button at the sail marker, the vehicle riding as the ferry's child, and Hilang at the
// end of the path letting it go; a ferry that goes away never takes the vehicle with it.
#include <gtest/gtest.h>

#include "../engine/expect_vec.h"
#include "jobs/kapal_walk.h"
#include "jobs_test_util.h"
#include "platform/animation.h"
#include "platform/scenes.h"

using namespace jobs_test;

namespace {

// Door at x 30, closing zone at 45, the ferry (sail marker) at 60, sailing 60 m along +z.
std::string FerryObjects() {
    return R"({ "name": "DoorGroup", "position": [30, 0, 0], "children": [)" +
           Volume("DoorMarker", "PintuKapal", jl::Vec3(0)) + R"(,
          { "name": "Ramp", "components": [ { "type": "Animator", "controller": "anim/ramp" } ] } ] },)" +
           Volume("Closing", "Hambatan", jl::Vec3(45, 0, 0)) + R"(,
        { "name": "Ferry", "position": [60, 0, 0],
          "components": [
            { "type": "Rigidbody", "isKinematic": true },
            { "type": "WaypointMover", "enabled": false, "waypointsHolder": "#route",
              "movementSpeed": 10, "waypointActivationDistance": 0.1 },
            { "type": "KapalWalk" } ],
          "children": [ { "name": "Hull", "position": [0, -3, 0],
                          "components": [ { "type": "BoxCollider", "size": [10, 1, 30] } ] },)" +
           Volume("SailMarker", "Kapal", jl::Vec3(0)) + R"( ] },
        { "id": "route", "name": "Route", "components": [ { "type": "WaypointsHolder" } ],
          "children": [
            { "position": [60, 0, 20], "components": [ { "type": "Waypoint" } ] },
            { "position": [70, 0, 60],
              "components": [ { "type": "Waypoint", "callFunction": "Hilang" } ] } ] })";
}

class Ferry : public JobScene {
protected:
    void SetUp() override { Start(FerryObjects()); }
    void At(jl::Vec3 p) {
        MoveVehicle(p);
        run.Step(2);
    }
    std::string Buttons() {
        return std::string(Shown("ButtonPintuKapal") ? "D" : "-") + (Shown("ButtonKapal") ? "S" : "-");
    }
    std::string DoorState() { return Find<jl::Animator>("Ramp")->GetCurrentStateName(0); }
    jl::Rigidbody* body() { return gm->player->GetComponent<jl::Rigidbody>(); }
    // Sails from the sail marker; returns once the ferry has stopped at the end of its path.
    void Sail() {
        At(jl::Vec3(60, 0, 0));
        ASSERT_EQ(Buttons(), "-S");
        gm->TombolKapalMaju();
    }
    WaypointMover* mover() { return Find<WaypointMover>("Ferry"); }
};

}  // namespace

TEST_F(Ferry, ACrossingFromTheDoorToTheFarShore) {
    EXPECT_EQ(DoorState(), "Tutup");
    At(jl::Vec3(30, 0, 0));
    EXPECT_EQ(Buttons(), "D-");
    EXPECT_EQ(gm->animPintu, Find<jl::Animator>("Ramp"));
    const jl::Vec3 marker = Pos("DoorMarker");
    gm->TombolPintuKapal();
    EXPECT_EQ(DoorState(), "Buka");
    ExpectVec(Pos("DoorMarker"), marker + jl::Vec3(0, -10, 0));
    run.Step(1);
    EXPECT_EQ(Buttons(), "--") << "out of the lowered marker's reach";

    At(jl::Vec3(45, 0, 0));
    EXPECT_TRUE(gm->KapalTutup);
    EXPECT_EQ(DoorState(), "Tutup") << "the closing zone closes the door behind the vehicle";
    EXPECT_EQ(Buttons(), "--");

    Sail();
    EXPECT_EQ(gm->waypointMover, mover());
    EXPECT_TRUE(mover()->enabled());
    EXPECT_EQ(gm->player->transform().parent(), &Named("Ferry")->transform());
    EXPECT_TRUE(body()->isKinematic) << "held on the deck while it rides";
    EXPECT_NEAR(Pos("SailMarker").y, -10, 1e-4f);

    const jl::Vec3 offset = gm->player->transform().position() - Pos("Ferry");
    for (int i = 0; i < 600 && mover()->currentWaypoint != -1; ++i) {
        run.Step(1);
        ExpectVec(gm->player->transform().position() - Pos("Ferry"), offset, 1e-3f);
    }
    ASSERT_EQ(mover()->currentWaypoint, -1) << "the ferry reached the far shore";
    EXPECT_GT(Pos("Ferry").z, 55);
    EXPECT_EQ(gm->player->transform().parent(), nullptr) << "Hilang let it go";
    EXPECT_FALSE(body()->isKinematic);
    EXPECT_EQ(Buttons(), "--");

    // Physics drives it again and the ferry no longer carries it.
    const jl::Vec3 released = gm->player->transform().position();
    body()->SetVelocity(jl::Vec3(0, 0, 5));
    Named("Ferry")->transform().Translate(jl::Vec3(20, 0, 0), jl::Space::World);
    run.Step(10);
    const jl::Vec3 moved = gm->player->transform().position() - released;
    EXPECT_NEAR(moved.z, 1.0f, 0.1f);
    EXPECT_NEAR(moved.x, 0, 0.01f);
}

TEST_F(Ferry, TheSailButtonShowsBesideTheDoorButtonWhichKeepsItsState) {
    // A sail marker overlapping the door's zone (the door reported first).
    At(jl::Vec3(30, 0, 0));
    ASSERT_EQ(Buttons(), "D-");
    Named("SailMarker")->transform().SetPosition(jl::Vec3(31, 0, 0));
    run.Step(2);
    EXPECT_EQ(Buttons(), "DS");
    MoveVehicle(jl::Vec3(0, 0, 0));
    run.Step(1);
    EXPECT_EQ(Buttons(), "--");
}

TEST_F(Ferry, InTheClosingZoneAloneNoButtonChanges) {
    At(jl::Vec3(30, 0, 0));
    ASSERT_EQ(Buttons(), "D-");
    Named("Closing")->transform().SetPosition(jl::Vec3(33, 0, 0));  // overlaps the door's zone
    run.Step(2);
    EXPECT_EQ(Flags(), "--BT-");
    EXPECT_EQ(Buttons(), "D-");
    for (float x = 30; x <= 36; x += 0.25f) {  // drives out of the door's zone
        MoveVehicle(jl::Vec3(x, 0, 0));
        run.Step(1);
        EXPECT_EQ(Buttons(), "D-") << "left as it was at x " << x << ": " << Flags();
    }
    EXPECT_FALSE(gm->KapalBuka);
    EXPECT_EQ(DoorState(), "Tutup");
}

TEST_F(Ferry, SailingAFerryWithoutAPathOnlyLowersTheMarkerAndTakesTheVehicle) {
    jl::Destroy(mover());
    run.Step(1);
    Sail();
    EXPECT_EQ(gm->waypointMover, nullptr);
    EXPECT_NEAR(Pos("SailMarker").y, -10, 1e-4f);
    EXPECT_EQ(gm->player->transform().parent(), &Named("Ferry")->transform());
}

// A ferry switched off or destroyed while the vehicle rides lets the vehicle go first.
TEST(FerryGone, TheVehicleIsLetGoAndStaysInTheScene) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "switched off");
        JobDrive d;
        d.Start(FerryObjects());
        d.MoveVehicle(jl::Vec3(60, 0, 0));
        d.run.Step(2);
        d.gm->TombolKapalMaju();
        d.run.Step(5);
        jl::GameObject* ferry = Named("Ferry");
        const int vehicle = d.gm->player->GetInstanceID();
        if (destroy)
            jl::Destroy(ferry);
        else
            ferry->SetActive(false);
        d.run.Step(2);
        ASSERT_TRUE(jl::IsAliveObject(vehicle));
        EXPECT_TRUE(d.gm->player->activeInHierarchy());
        EXPECT_EQ(d.gm->player->transform().parent(), nullptr);
        EXPECT_FALSE(d.gm->player->GetComponent<jl::Rigidbody>()->isKinematic);
    }
}

TEST(FerryGone, AVehicleOnBoardWhenTheSceneEndsGoesWithTheScene) {
    JobDrive d;
    d.Start(FerryObjects());
    d.MoveVehicle(jl::Vec3(60, 0, 0));
    d.run.Step(2);
    d.gm->TombolKapalMaju();
    d.run.Step(2);
    const int vehicle = d.gm->player->GetInstanceID();
    jl::SceneManager::LoadScene("EngineTest");
    d.run.Step(2);
    EXPECT_FALSE(jl::IsAliveObject(vehicle)) << "no vehicle is left over in the next scene";
}
