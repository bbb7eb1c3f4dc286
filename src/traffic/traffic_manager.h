// A road with traffic: a lane grid that fills its lane points near the player with cars from the
// pools at the start, then keeps putting cars on the points of a ring around the player. A point
// takes a car only while no vehicle reaches into the footprint of a car there and no car placed in
// the same pass stands within kSpawnGap on its lane, so a new car never appears inside a queue or
// another car; the first fill also leaves the player's surroundings (kPlayerClearance) and its
// lane ahead and behind (kClearAlong) empty, so a drive starts on an open road.
#pragma once

#include <string>
#include <vector>

#include "traffic/walk_path.h"

class CarAIController;

class TrafficManager : public WalkPath {
    JL_COMPONENT(TrafficManager, WalkPath)
    float moveSpeed = 18;  // base cruising speed of the cars, m/s
    std::vector<std::string> PoolLabels = {"Car1",  "Car2",  "Car3",  "Car4",  "Car5",
                                           "Car6",  "Car7",  "Car8",  "Car9",  "Car10",
                                           "Car11", "Car12", "Car13", "Car14", "Car15"};
    jl::GameObject* player = nullptr;
    float spawnPeriod = 6;  // seconds between passes (plus one frame)

    static constexpr float kInitialRadius = 250;  // the first fill covers this much
    static constexpr float kRingInner = 250;      // later passes: strictly between these
    static constexpr float kRingOuter = 300;
    static constexpr float kSpeedSpread = 2;  // ± m/s around moveSpeed
    static constexpr float kMaxSpeed = 30;
    static constexpr float kSpawnGap = 5;         // a car's length, along its lane
    static constexpr float kVehicleReach = 1.5f;  // a box this close to the footprint holds it
    static constexpr float kPlayerClearance = 15;
    static constexpr float kClearAlong = 60;  // this far ahead of and behind the player,
    static constexpr float kClearWidth = 4;   // within this much of its line

    void SpawnAwal();
    void SpawnTraffic();
    void CarInitialize(CarAIController* carAIController);
    // Puts a car from a random pool on lane `lane` at grid column `column`; null when the pool
    // gives none.
    jl::GameObject* SpawnCar(int lane, int column);

protected:
    void Start() override;

private:
    jl::Routine Spawner();
    jl::GameObject* Player();
    bool Occupied(int lane, int column) const;
    bool NearThePlayer(jl::Vec3 point);  // within the first fill's clear space
    struct Placed {
        int lane;
        jl::Vec3 at;
    };
    std::vector<Placed> m_placed;  // this pass's new cars
    mutable std::vector<jl::Collider*> m_touching;  // Occupied's buffer, kept between calls
    bool m_filling = false;        // within a pass
    jl::Weak<jl::GameObject> m_player;
};
