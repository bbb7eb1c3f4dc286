// A road with traffic: a lane grid that fills its lane points near the player with cars from the
// pools at the start, then keeps putting cars on the points of a ring around the player.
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
    jl::Weak<jl::GameObject> m_player;
};
