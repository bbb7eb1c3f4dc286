// Cargo pick-up: the load button follows the sensor, and pressing it swaps the carried cargo for
// the waiting one, which sits exactly on the load point; the old load goes at the end of the frame.
#include <gtest/gtest.h>

#include "../engine/expect_vec.h"
#include "jobs_test_util.h"

using namespace jobs_test;

namespace {

class Cargo : public JobScene {
protected:
    void DriveTo(jl::Vec3 p) {
        MoveVehicle(p);
        run.Step(2);
        ASSERT_TRUE(Shown("ButtonPickup"));
    }
    jl::Transform& LoadPoint() { return cargo()->pickupPoint->transform(); }
};

}  // namespace

TEST_F(Cargo, LoadingReplacesTheLoadAtEachPickupPoint) {
    Start(CargoPoint("A", jl::Vec3(30, 0, 0)) + "," + CargoPoint("B", jl::Vec3(60, 0, 0)));
    jl::GameObject* authored = LoadPoint().GetChild(0) ? &LoadPoint().GetChild(0)->gameObject()
                                                        : nullptr;
    ASSERT_TRUE(authored && authored->name() == "AuthoredLoad");
    const int authoredId = authored->GetInstanceID();
    EXPECT_FALSE(Shown("ButtonPickup"));

    DriveTo(jl::Vec3(30, 0, 0));
    EXPECT_EQ(gm->Barang, Named("ACargo"));
    EXPECT_EQ(gm->Tanda, Named("AMarker"));
    const jl::Vec3 marker = Pos("AMarker");
    gm->PickupBarang();
    EXPECT_EQ(gm->Muatan, authored);
    EXPECT_TRUE(authored->destroyed()) << "marked; it goes at the end of the frame";
    jl::Transform& a = Named("ACargo")->transform();
    EXPECT_EQ(a.parent(), &LoadPoint());
    ExpectVec(a.localPosition(), jl::Vec3(0));
    EXPECT_EQ(a.localRotation(), jl::kIdentity);
    ExpectVec(Pos("AMarker"), marker + jl::Vec3(0, -10, 0));

    run.Step(1);
    EXPECT_FALSE(jl::IsAliveObject(authoredId));
    EXPECT_EQ(LoadPoint().childCount(), 1);
    EXPECT_EQ(LoadPoint().GetChild(0), &a) << "the new cargo is the one carried now";
    EXPECT_FALSE(Shown("ButtonPickup")) << "out of the lowered marker's reach";

    DriveTo(jl::Vec3(60, 0, 0));
    const int aId = a.gameObject().GetInstanceID();
    gm->PickupBarang();
    run.Step(1);
    EXPECT_FALSE(jl::IsAliveObject(aId)) << "the first cargo is replaced";
    ASSERT_EQ(LoadPoint().childCount(), 1);
    EXPECT_EQ(&LoadPoint().GetChild(0)->gameObject(), Named("BCargo"));
    ExpectVec(Named("BCargo")->transform().position(), LoadPoint().position());
}

TEST_F(Cargo, AnEmptyLoadPointTakesTheCargoAndAPointWithoutCargoChangesNothing) {
    Start(CargoPoint("A", jl::Vec3(30, 0, 0)) + "," +
          Volume("Bare", "Pickup", jl::Vec3(60, 0, 0)));
    jl::Destroy(&LoadPoint().GetChild(0)->gameObject());
    run.Step(1);
    ASSERT_EQ(LoadPoint().childCount(), 0);
    DriveTo(jl::Vec3(30, 0, 0));
    gm->PickupBarang();
    EXPECT_EQ(Named("ACargo")->transform().parent(), &LoadPoint());
    run.Step(1);

    DriveTo(jl::Vec3(60, 0, 0));
    const jl::Vec3 marker = Pos("Bare");
    gm->PickupBarang();  // nothing waits here: the load stays and the point keeps serving
    run.Step(1);
    EXPECT_EQ(&LoadPoint().GetChild(0)->gameObject(), Named("ACargo"));
    ExpectVec(Pos("Bare"), marker);
    EXPECT_TRUE(Shown("ButtonPickup"));
}

// At a stop or a pick-up point and a ferry's door at once, both buttons show and the ferry's door
// holds the shared Tanda and Barang; the passengers' and the cargo buttons still act on their own
// zone, not on the door.
TEST(JobsTogether, AtAFerryDoorTheStopAndCargoButtonsActOnTheirOwnZone) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "pick-up point");
        JobDrive d;
        // The door is made first, so the stop's or point's report comes last and keeps its flag.
        d.Start(R"({ "name": "DoorGroup", "position": [31, 0, 0], "children": [)" +
                Volume("DoorMarker", "PintuKapal", jl::Vec3(0)) + R"(, { "name": "Door" } ] },)" +
                (stop ? Stop("Z", jl::Vec3(30, 0, 0), 2) : CargoPoint("Z", jl::Vec3(30, 0, 0))));
        d.MoveVehicle(jl::Vec3(30.5f, 0, 0));
        d.run.Step(2);
        ASSERT_TRUE(d.Shown(stop ? "ButtonBukaPintu" : "ButtonPickup"));
        ASSERT_TRUE(d.Shown("ButtonPintuKapal"));
        EXPECT_EQ(d.gm->Barang, Named("Door")) << "the ferry's objects win the shared fields";
        if (stop)
            d.gm->AngkutPenumpang();
        else
            d.gm->PickupBarang();
        EXPECT_NEAR(d.Pos("ZMarker").y, -10, 1e-4f);
        EXPECT_NEAR(d.Pos("DoorMarker").y, 0, 1e-4f);
        EXPECT_EQ(Named("Door")->transform().parent()->gameObject().name(), "DoorGroup");
        const jl::GameObject* point = stop ? d.passengers()->pickupPoint : d.cargo()->pickupPoint;
        EXPECT_EQ(Named(stop ? "ZGroup" : "ZCargo")->transform().parent(), &point->transform());
    }
}
