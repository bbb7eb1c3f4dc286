// Passenger stops: the take-passengers button follows the sensor from the next frame, and
// pressing it lowers the marker, starts every passenger on the path of their seat, opens the
// left doors and carries the group with the vehicle.
#include <gtest/gtest.h>

#include "../engine/expect_vec.h"
#include "jobs_test_util.h"
#include "world/walkers.h"

using namespace jobs_test;

namespace {

class Passengers : public JobScene {
protected:
    // A stop at (30, 0, 0) whose marker is rolled 30 degrees: its own down axis is not the world's.
    void StartAtStop(int passengers, const std::string& more = "") {
        Start(Stop("S", jl::Vec3(30, 0, 0), passengers, jl::Vec3(0, 0, 30)) + more);
        MoveVehicle(jl::Vec3(30, 0, 0));
        run.Step(1);
        ASSERT_FALSE(Shown("ButtonBukaPintu")) << "entered in this step: no stay report yet";
        run.Step(1);
        ASSERT_TRUE(Shown("ButtonBukaPintu"));
    }
};

// Seat paths in the vehicle, each three waypoints from beside the left door to the seat.
std::string SeatPaths() {
    std::string paths, fields;
    for (int seat = 1; seat <= 3; ++seat) {
        const std::string id = "seat" + std::to_string(seat);
        paths += R"(, { "id": ")" + id + R"(", "name": ")" + id +
                 R"(", "components": [ { "type": "WaypointsHolder" } ], "children": [
              { "position": [-2, 0, 1], "components": [ { "type": "Waypoint" } ] },
              { "position": [-0.5, 0.4, 1], "components": [ { "type": "Waypoint" } ] },
              { "position": [0.5, 0.4, )" +
                 std::to_string(1 - seat) + R"(],
                "components": [ { "type": "Waypoint", "callFunction": "Sit" } ] } ] })";
        fields += std::string(seat > 1 ? ", " : "") + R"("waypoint)" + std::to_string(seat) +
                  R"(": "#)" + id + R"(")";
    }
    return R"(, { "name": "SeatPaths", "tag": "Waypoint", "position": [30, 0, 0],
        "components": [ { "type": "WaypointManager", )" +
           fields + " } ], \"children\": [ { \"name\": \"Anchor\" }" + paths + "] }";
}

}  // namespace

TEST_F(Passengers, TheButtonCopiesTheStopAndHidesWhenTheVehicleLeaves) {
    StartAtStop(2);
    EXPECT_TRUE(gm->Penumpang);
    EXPECT_EQ(gm->Tanda, Named("SMarker"));
    EXPECT_EQ(gm->Barang, Named("SGroup"));
    EXPECT_EQ(gm->daftarPenumpang, passengers()->daftarPenumpang);
    MoveVehicle(jl::Vec3(0, 0, 0));
    run.Step(1);
    EXPECT_FALSE(Shown("ButtonBukaPintu"));
    EXPECT_FALSE(gm->Penumpang);
}

TEST_F(Passengers, BoardingLowersTheMarkerStartsThePassengersOpensTheDoorAndCarriesTheGroup) {
    StartAtStop(3, SeatPaths());
    jl::Transform& marker = Named("SMarker")->transform();
    jl::Transform& group = Named("SGroup")->transform();
    const jl::Vec3 markerBefore = marker.position();
    const jl::Vec3 groupPos = group.position();
    const jl::Quat groupRot = group.rotation();
    const jl::Quat doorClosed = gm->PintuKiri->localRotation();

    gm->AngkutPenumpang();
    ExpectVec(marker.position() - markerBefore, marker.rotation() * jl::Vec3(0, -10, 0),
                    1e-4f);
    EXPECT_NEAR(jl::Distance(marker.position(), markerBefore), 10, 1e-4f);
    for (int i = 0; i < 3; ++i) {
        const jl::GameObject* p = gm->daftarPenumpang[i];
        EXPECT_EQ(p, group.GetChild(i) ? &group.GetChild(i)->gameObject() : nullptr);
        EXPECT_TRUE(p->GetComponent<WaypointMover>()->enabled()) << p->name();
    }
    EXPECT_TRUE(gm->rotateKiri);
    EXPECT_EQ(group.parent(), &passengers()->pickupPoint->transform());
    ExpectVec(group.position(), groupPos, 1e-4f);
    EXPECT_LT(jl::Angle(group.rotation(), groupRot), 1e-3f);

    run.Step(1);  // the lowered marker is out of reach
    EXPECT_FALSE(gm->Penumpang);
    EXPECT_FALSE(Shown("ButtonBukaPintu"));
    EXPECT_GT(jl::Angle(gm->PintuKiri->localRotation(), doorClosed), 1.0f) << "the door opens";

    // Each passenger takes the path of its seat and ends sitting there.
    const auto* manager = Named("SeatPaths")->GetComponent<WaypointManager>();
    run.StepSeconds(8);
    for (int seat = 1; seat <= 3; ++seat) {
        const auto* mover = Named("SP" + std::to_string(seat))->GetComponent<WaypointMover>();
        EXPECT_EQ(mover->waypointsHolder, manager->ForSeat(seat));
        EXPECT_EQ(mover->currentWaypoint, -1) << "seat " << seat << " reached";
        EXPECT_TRUE(mover->GetComponent<PenumpangMover>()->inSpecialAction) << "sitting";
    }
}

TEST_F(Passengers, TheDoorStaysOpenAndThePassengersRideAlongWhenTheVehicleDrivesOff) {
    StartAtStop(1);
    gm->AngkutPenumpang();
    run.Step(1);
    jl::Transform& passenger = Named("SP1")->transform();
    const jl::Vec3 offset = passenger.position() - gm->player->transform().position();
    MoveVehicle(jl::Vec3(80, 0, 0));
    run.Step(1);
    EXPECT_TRUE(gm->rotateKiri);
    // Without a seat path it stands where it was, now riding in the vehicle.
    ExpectVec(passenger.position() - gm->player->transform().position(), offset, 0.2f);
}

TEST_F(Passengers, AStopWithoutPassengersOnlyLowersItsMarkerOpensTheDoorAndTakesTheEmptyGroup) {
    StartAtStop(0);
    EXPECT_TRUE(gm->daftarPenumpang.empty());
    const jl::Vec3 before = Pos("SMarker");
    gm->AngkutPenumpang();
    EXPECT_NEAR(jl::Distance(Pos("SMarker"), before), 10, 1e-4f);
    EXPECT_TRUE(gm->rotateKiri);
    EXPECT_EQ(Named("SGroup")->transform().parent(), &passengers()->pickupPoint->transform());
    run.Step(1);
    EXPECT_FALSE(Shown("ButtonBukaPintu"));
}

TEST_F(Passengers, AStopWithoutAGroupOnlyLowersItsMarkerAndOpensTheDoor) {
    Start(Volume("Lone", "Penumpang", jl::Vec3(30, 0, 0)));
    MoveVehicle(jl::Vec3(30, 0, 0));
    run.Step(2);
    ASSERT_TRUE(Shown("ButtonBukaPintu"));
    gm->AngkutPenumpang();
    EXPECT_NEAR(Pos("Lone").y, -10, 1e-4f);
    EXPECT_TRUE(gm->rotateKiri);
    EXPECT_EQ(passengers()->pickupPoint->transform().childCount(), 0);
}
