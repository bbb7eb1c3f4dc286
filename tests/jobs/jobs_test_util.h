// Building blocks of the job tests: a floating vehicle with the three job sensors, its scene
// controller with the four job buttons, and stops, pick-up points and ferries written as JSON,
// all on the real engine and physics with the headless runner.
#pragma once

#include <string>

#include "../scene/drive_test_util.h"
#include "jobs/kapal_manager.h"
#include "jobs/penumpang_manager.h"
#include "jobs/pickup_manager.h"
#include "world/waypoint.h"

namespace jobs_test {

using drive_test::Find;
using drive_test::Named;

inline std::string Vec(jl::Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           "]";
}

// The test vehicle (no gravity, no wheels, 1.8 x 1.4 x 4.4 m) with a seat point for boarding
// passengers and a load point carrying one authored load.
inline std::string JobVehicle() {
    return R"({ "name": "Vehicle", "tag": "Player",
      "components": [
        { "type": "Rigidbody", "mass": 1000, "useGravity": false },
        { "type": "BoxCollider", "size": [1.8, 1.4, 4.4] },
        { "type": "VehicleController" },
        { "type": "VehicleAudio" },
        { "type": "CarInput", "enabled": false },)" +
           drive_test::VehicleParts() + R"(,
        { "type": "PenumpangManager", "pickupPoint": "#seats" },
        { "type": "PickupManager", "pickupPoint": "#load" },
        { "type": "KapalManager" } ],
      "children": [)" +
           drive_test::VehicleChildren() + R"(,
        { "id": "seats", "name": "Seats", "position": [0, 0.4, 0] },
        { "id": "load", "name": "LoadPoint", "position": [0, 0.8, -1.2],
          "children": [ { "name": "AuthoredLoad" } ] } ] })";
}

// A trigger box of size s (x, y, z) on an object tagged tag.
inline std::string Volume(const std::string& name, const std::string& tag, jl::Vec3 pos,
                          jl::Vec3 s = jl::Vec3(6, 3, 6), jl::Vec3 rot = jl::Vec3(0)) {
    return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": )" + Vec(pos) +
           R"(, "rotation": )" + Vec(rot) +
           R"(, "components": [ { "type": "BoxCollider", "isTrigger": true, "size": )" + Vec(s) +
           "} ] }";
}

// A stop: marker first, passenger group second; passengers one metre apart, seats 1, 2, 3 ….
inline std::string Stop(const std::string& name, jl::Vec3 pos, int passengers,
                        jl::Vec3 markerRotation = jl::Vec3(0)) {
    std::string group;
    for (int i = 0; i < passengers; ++i)
        group += std::string(i ? "," : "") + R"({ "name": ")" + name + "P" + std::to_string(i + 1) +
                 R"(", "position": [)" + std::to_string(i - 1) + R"(, 0, 4],
          "components": [ { "type": "WaypointMover", "enabled": false, "penumpang": true,
                            "tempatDuduk": )" +
                 std::to_string(i + 1) + R"( }, { "type": "PenumpangMover" } ] })";
    return R"({ "name": ")" + name + R"(", "position": )" + Vec(pos) + R"(, "children": [)" +
           Volume(name + "Marker", "Penumpang", jl::Vec3(0), jl::Vec3(6, 3, 6), markerRotation) +
           R"(, { "name": ")" + name + R"(Group", "rotation": [0, 30, 0], "children": [)" + group +
           "] } ] }";
}

// A pick-up point: marker first, the waiting cargo second.
inline std::string CargoPoint(const std::string& name, jl::Vec3 pos) {
    return R"({ "name": ")" + name + R"(", "position": )" + Vec(pos) + R"(, "children": [)" +
           Volume(name + "Marker", "Pickup", jl::Vec3(0)) + R"(,
        { "name": ")" + name + R"(Cargo", "position": [3, 0.5, 2], "rotation": [0, 40, 0] } ] })";
}

inline std::string JobButtons() {
    return R"(,
    { "id": "ButtonBukaPintu", "name": "ButtonBukaPintu", "active": false },
    { "id": "ButtonPickup", "name": "ButtonPickup", "active": false },
    { "id": "ButtonPintuKapal", "name": "ButtonPintuKapal", "active": false },
    { "id": "ButtonKapal", "name": "ButtonKapal", "active": false })";
}

inline std::string JobButtonFields() {
    return R"(, "ButtonBukaPintu": "#ButtonBukaPintu", "ButtonPickup": "#ButtonPickup",
      "ButtonPintuKapal": "#ButtonPintuKapal", "ButtonKapal": "#ButtonKapal")";
}

// A driving scene whose vehicle starts at the origin (keep zones away from it); one per engine.
class JobDrive {
public:
    JobDrive() { drive_test::AddTemplate("test/jobs/vehicle", JobVehicle()); }

    GameManager* Start(const std::string& objects) {
        gm = drive.Start("test/jobs/vehicle", JobButtonFields(),
                         JobButtons() + (objects.empty() ? "" : "," + objects));
        return gm;
    }
    // Puts the vehicle at p (the physics sees it in the next step).
    void MoveVehicle(jl::Vec3 p) { gm->player->transform().SetPosition(p); }
    bool Shown(const char* button) { return Named(button)->activeSelf(); }
    jl::Vec3 Pos(const std::string& name) { return Named(name)->transform().position(); }

    PenumpangManager* passengers() const { return gm->player->GetComponent<PenumpangManager>(); }
    PickupManager* cargo() const { return gm->player->GetComponent<PickupManager>(); }
    KapalManager* ferry() const { return gm->player->GetComponent<KapalManager>(); }
    // The sensors' flags: passengers, cargo, ferry door, closing zone, sail ("-" when down).
    std::string Flags() const {
        return std::string(passengers()->Penumpang ? "P" : "-") + (cargo()->Pickup ? "C" : "-") +
               (ferry()->KapalBuka ? "B" : "-") + (ferry()->KapalTutup ? "T" : "-") +
               (ferry()->KapalMaju ? "M" : "-");
    }

    drive_test::Drive drive;
    jl::HeadlessRunner& run = drive.run;
    GameManager* gm = nullptr;
};

class JobScene : public ::testing::Test, public JobDrive {};

}  // namespace jobs_test
