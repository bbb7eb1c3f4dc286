// The job sensors on the player's vehicle, fed by real trigger volumes: what each stay and leave
// report writes, when several volumes touch in the same physics step (the one reported last
// writes last), and the references each keeps of the zone it met.
#include <gtest/gtest.h>

#include <vector>

#include "jobs_test_util.h"

using namespace jobs_test;

using Sensors = JobScene;

// Volumes report in the order they were made, so the last tag of each row reports last.
TEST(SensorReports, EachVolumeOfAStepWritesInTurnAndTheLastWriteWins) {
    struct Case {
        std::vector<const char*> tags;  // overlapping volumes, in report order
        const char* flags;              // passengers, cargo, door, closing zone, sail
    };
    const Case cases[] = {
        {{"Penumpang"}, "P----"},
        {{"Untagged", "Penumpang"}, "P----"},
        {{"Penumpang", "Untagged"}, "-----"},
        {{"Pickup"}, "-C---"},
        {{"Pickup", "Penumpang"}, "P----"},
        {{"Penumpang", "Pickup"}, "-C---"},
        {{"PintuKapal"}, "--B--"},
        {{"PintuKapal", "Untagged"}, "--B--"},
        {{"Hambatan"}, "---T-"},
        {{"Hambatan", "Untagged"}, "-----"},
        {{"Untagged", "Hambatan"}, "---T-"},
        {{"Kapal"}, "----M"},
        {{"Kapal", "Hambatan"}, "---TM"},
        {{"Hambatan", "Kapal"}, "----M"},
        {{"Laut", "Penumpang", "Pickup", "PintuKapal"}, "--B--"},
    };
    for (const Case& c : cases) {
        std::string row;
        for (const char* t : c.tags) row += std::string(t) + " ";
        SCOPED_TRACE(row);
        JobDrive s;
        std::string volumes;
        for (size_t i = 0; i < c.tags.size(); ++i)
            volumes += std::string(i ? "," : "") +
                       Volume("V" + std::to_string(i), c.tags[i], jl::Vec3(30, 0, 0));
        s.Start(volumes);
        s.MoveVehicle(jl::Vec3(30, 0, 0));
        s.run.Step(1);  // enter
        EXPECT_EQ(s.Flags(), "-----") << "stay reports begin in the step after the enter";
        s.run.Step(1);
        EXPECT_EQ(s.Flags(), c.flags);
        s.MoveVehicle(jl::Vec3(0, 0, 0));
        s.run.Step(1);
        EXPECT_EQ(s.Flags(), "-----") << "leaving clears every flag";
    }
}

TEST_F(Sensors, LeavingAnotherVolumeKeepsTheStopsFlag) {
    Start(Stop("S", jl::Vec3(30, 0, 0), 1) + "," +
          Volume("Other", "Untagged", jl::Vec3(27, 0, 0), jl::Vec3(2, 3, 2)));
    MoveVehicle(jl::Vec3(28, 0, 0));
    run.Step(2);
    ASSERT_FALSE(passengers()->Penumpang) << "the other volume reports last";
    MoveVehicle(jl::Vec3(31, 0, 0));  // out of the other volume, still at the stop
    run.Step(1);
    EXPECT_TRUE(passengers()->Penumpang);
    EXPECT_EQ(Flags(), "P----");
}

TEST_F(Sensors, EachSensorKeepsTheZoneItMetLast) {
    Start(Stop("S", jl::Vec3(30, 0, 0), 3) + "," + CargoPoint("C", jl::Vec3(60, 0, 0)));
    MoveVehicle(jl::Vec3(30, 0, 0));
    run.Step(2);
    const PenumpangManager& p = *passengers();
    EXPECT_EQ(p.Tanda, Named("SMarker"));
    EXPECT_EQ(p.Barang, Named("SGroup"));
    ASSERT_EQ(p.daftarPenumpang.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.daftarPenumpang[i], Named("SP" + std::to_string(i + 1))) << "child order";
    MoveVehicle(jl::Vec3(60, 0, 0));
    run.Step(2);
    EXPECT_EQ(cargo()->Tanda, Named("CMarker"));
    EXPECT_EQ(cargo()->Barang, Named("CCargo"));
    EXPECT_FALSE(p.Penumpang);
    EXPECT_EQ(p.Tanda, Named("SMarker")) << "the stop left behind stays the one met last";
}

TEST_F(Sensors, FerryMarkersGiveTheDoorOrTheFerry) {
    Start(R"({ "name": "DoorGroup", "position": [30, 0, 0], "children": [)" +
          Volume("DoorMarker", "PintuKapal", jl::Vec3(0)) + R"(, { "name": "Door" } ] },
        { "name": "Ferry", "position": [60, 0, 0], "children": [)" +
          Volume("SailMarker", "Kapal", jl::Vec3(0)) + "] }");
    MoveVehicle(jl::Vec3(30, 0, 0));
    run.Step(2);
    EXPECT_EQ(ferry()->Tanda, Named("DoorMarker"));
    EXPECT_EQ(ferry()->Barang, Named("Door"));
    MoveVehicle(jl::Vec3(60, 0, 0));
    run.Step(2);
    EXPECT_EQ(ferry()->Tanda, Named("SailMarker"));
    EXPECT_EQ(ferry()->Barang, Named("Ferry"));
    EXPECT_EQ(Flags(), "----M");
}

// A marker at the root, or a parent without a second child: nothing to take, and no crash.
TEST(SensorReports, AZoneWithoutItsJobObjectGivesNoJobObject) {
    struct Case {
        const char* tag;
        bool withParent;
    };
    for (const Case c : {Case{"Penumpang", false}, Case{"Penumpang", true}, Case{"Pickup", false},
                         Case{"Pickup", true}, Case{"PintuKapal", false}, Case{"PintuKapal", true},
                         Case{"Kapal", false}}) {
        SCOPED_TRACE(std::string(c.tag) + (c.withParent ? " under a lone parent" : " at the root"));
        JobDrive s;
        const std::string marker = Volume("Marker", c.tag, jl::Vec3(0));
        s.Start(c.withParent
                    ? R"({ "name": "Lone", "position": [30, 0, 0], "children": [)" + marker + "] }"
                    : Volume("Marker", c.tag, jl::Vec3(30, 0, 0)));
        s.MoveVehicle(jl::Vec3(30, 0, 0));
        s.run.Step(2);
        EXPECT_NE(s.Flags(), "-----");
        EXPECT_EQ(s.passengers()->Barang, nullptr);
        EXPECT_TRUE(s.passengers()->daftarPenumpang.empty());
        EXPECT_EQ(s.cargo()->Barang, nullptr);
        if (std::string(c.tag) != "Kapal" || c.withParent) {
            EXPECT_EQ(s.ferry()->Barang, c.withParent && std::string(c.tag) == "Kapal"
                                             ? Named("Lone")
                                             : nullptr);
        }
    }
}
