// The traffic spawner: the initial fill, the periodic ring passes, labels and speeds.
#include "traffic/traffic_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "pooling/object_pool.h"
#include "traffic/car_ai_controller.h"
#include "traffic/move_path.h"
#include "traffic/traffic_test_util.h"

using traffictest::RoadDef;
using traffictest::Straight;
using traffictest::Vec;

namespace {

// The cars are kept simulated: a pass finds its points free or held by where the cars of the
// passes before have driven to, and cars moved along their lanes without physics get there a
// little sooner.
class Spawner : public ::testing::Test {
protected:
    void SetUp() override { CarAIController::farTraffic = false; }
    void TearDown() override { CarAIController::farTraffic = true; }
    // Ground, a player box at `player` and pools for the given labels, each of `cap` copies.
    void World(jl::Vec3 playerAt, const std::vector<std::string>& labels, int cap) {
        std::string pools;
        for (size_t i = 0; i < labels.size(); ++i)
            pools += std::string(i ? "," : "") + R"({"label": ")" + labels[i] +
                     R"(", "MaxItems": )" + std::to_string(cap) + R"(, "Prefab": "traffic/)" +
                     labels[i] + R"("})";
        auto roots = traffictest::Build(
            {R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]})",
             R"({"name": "Player", "tag": "Player", "position": )" + Vec(playerAt) +
                 R"(, "components": [{"type": "BoxCollider", "size": [2, 2, 4]}]})",
             R"({"name": "Pools", "components": [{"type": "RecyclerManager", "Pools": [)" + pools +
                 "]}]}"});
        player = roots[1];
        registry = roots[2]->GetComponent<KORA::RecyclerManager>();
    }

    TrafficManager* Road(const RoadDef& def, const std::string& fields,
                         const std::string& name = "Road") {
        RoadDef s = def;
        s.type = "TrafficManager";
        s.extra = fields;
        return traffictest::BuildRoad<TrafficManager>(s, name);
    }

    static std::vector<CarAIController*> Cars() {
        std::vector<CarAIController*> out;
        for (jl::GameObject* o : jl::GameObject::FindGameObjectsWithTag("Car"))
            if (CarAIController* d = o->GetComponent<CarAIController>()) out.push_back(d);
        return out;
    }

    jl::HeadlessRunner run;
    jl::GameObject* player = nullptr;
    KORA::RecyclerManager* registry = nullptr;
};

TEST_F(Spawner, FirstFrameFillsWithin250MetresAndTheRingInTheSamePass) {
    World({20, 1, 0}, {"Car1"}, 80);
    // 32 points every 10 m along +Z from the player's side: columns 1 … 31 can take cars.
    TrafficManager* road = Road({.points = Straight(32)}, R"(, "PoolLabels": ["Car1"])");
    int near = 0, ring = 0;
    for (int w = 0; w < 2; ++w)
        for (int j = 1; j <= 31; ++j) {
            const float d = jl::Distance(player->transform().position(), road->points(w, j));
            near += d < 250;
            ring += d > 250 && d < 300;
        }
    ASSERT_GT(near, 0);
    ASSERT_GT(ring, 0);
    run.Step();
    const auto cars = Cars();
    EXPECT_EQ(static_cast<int>(cars.size()), near + ring);
    for (const CarAIController* d : cars) {
        const float dist = jl::Distance(player->transform().position(), d->transform().position());
        EXPECT_LT(dist, 300);
        EXPECT_EQ(d->movePath->walkPath, road);
    }
    // The last path point (column 32) of an open road is never a spawn point.
    for (const CarAIController* d : cars) EXPECT_LT(d->transform().position().z, 305);
}

TEST_F(Spawner, NothingSpawnsBeyond300MetresUntilThePlayerComesCloser) {
    World({320, 1, 50}, {"Car1"}, 40);
    Road({.points = Straight(11)}, R"(, "PoolLabels": ["Car1"])");
    run.StepSeconds(13);  // the first frame and two more passes
    EXPECT_TRUE(Cars().empty());
    player->transform().SetPosition({280, 1, 50});  // the lane points now lie 277 … 288 m away
    run.StepSeconds(6.1f);
    const auto cars = Cars();
    EXPECT_FALSE(cars.empty());
    for (const CarAIController* d : cars) {
        const float dist = jl::Distance(player->transform().position(), d->transform().position());
        EXPECT_GT(dist, 250);
        EXPECT_LT(dist, 300);
    }
}

TEST_F(Spawner, TargetSpeedsSpreadBetween16And20) {
    World({20, 1, 0}, {"Car1"}, 80);
    Road({.points = Straight(32)}, R"(, "PoolLabels": ["Car1"])");
    run.Step(2);
    const auto cars = Cars();
    ASSERT_GT(cars.size(), 40u);
    float lo = 1e9f, hi = 0;
    for (const CarAIController* d : cars) {
        EXPECT_GE(d->startSpeed, 16);
        EXPECT_LE(d->startSpeed, 20);
        lo = std::min(lo, d->startSpeed);
        hi = std::max(hi, d->startSpeed);
    }
    EXPECT_LT(lo, 16.5f);
    EXPECT_GT(hi, 19.5f);
    // The spread is clamped: a slow road never gives a negative speed, a fast one never above 30.
    TrafficManager* road = Road({.points = Straight(3)}, R"(, "enabled": false)", "Clamp");
    CarAIController* d = cars[0];
    for (float base : {0.5f, 29.5f})
        for (int i = 0; i < 50; ++i) {
            road->moveSpeed = base;
            road->CarInitialize(d);
            EXPECT_GE(d->moveSpeed, 0);
            EXPECT_LE(d->moveSpeed, 30);
        }
}

TEST_F(Spawner, KeepRightRoadSendsLaneOneForwardAndLaneZeroBack) {
    World({20, 1, 100}, {"Car1"}, 80);
    TrafficManager* road =
        Road({.points = Straight(21), .direction = "JalurKanan"}, R"(, "PoolLabels": ["Car1"])");
    run.Step();
    const auto cars = Cars();
    ASSERT_FALSE(cars.empty());
    struct Start {
        jl::GameObject* car;
        CarAIController* driver;  // compared, not used, once the car may have gone back
        float z;
    };
    std::vector<Start> start;
    for (CarAIController* d : cars) {
        const MovePath* m = d->movePath;
        const jl::Vec3 p = d->transform().position();
        int column = -1;
        for (int j = 1; j <= 20; ++j)
            if (jl::Distance(p, road->points(m->w, j)) < 0.01f) column = j;
        ASSERT_GE(column, 1);
        if (m->w == 1) {
            EXPECT_TRUE(m->forward);
            EXPECT_EQ(m->targetPoint, column + 1);
            EXPECT_GT(d->transform().forward().z, 0.99f);
        } else {
            EXPECT_FALSE(m->forward);
            EXPECT_EQ(m->targetPoint, column);
            if (column > 1) {
                EXPECT_LT(d->transform().forward().z, -0.99f);
            }
        }
        start.push_back({&d->gameObject(), d, p.z});
    }
    run.StepSeconds(4);
    int checked = 0;
    for (const Start& s : start) {
        if (!s.car->activeSelf() || s.car->GetComponent<CarAIController>() != s.driver) continue;
        const float moved = s.car->transform().position().z - s.z;
        EXPECT_GT(s.driver->movePath->w == 1 ? moved : -moved, 0.5f)
            << "lane " << s.driver->movePath->w;
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST_F(Spawner, ABackwardCarSpawnedAtColumnOneOfAnOpenLaneEndsAtOnce) {
    World({320, 1, 50}, {"Car1"}, 4);
    TrafficManager* road =
        Road({.points = Straight(11)}, R"(, "enabled": false, "PoolLabels": ["Car1"])");
    jl::GameObject* car = road->SpawnCar(1, 1);  // JalurKiri: lane 1 runs backward
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetComponent<MovePath>()->targetPoint, 1);
    run.Step(4);  // columns 1 and 0 both lie where it stands: two physics steps
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(registry->Pools[0].IdleCount(), 1);
    jl::GameObject* forward = road->SpawnCar(0, 1);  // the forward lane from the same point drives
    run.Step(4);
    EXPECT_TRUE(forward->activeSelf());
}

// Points of a closed road on a circle of 275 m around the origin: all in the spawn ring.
std::vector<jl::Vec3> Circle(int points) {
    std::vector<jl::Vec3> circle;
    for (int k = 0; k < points; ++k) {
        const float a = jl::kPi * 2 * k / points;
        circle.push_back({275 * std::cos(a), 0, 275 * std::sin(a)});
    }
    return circle;
}

TEST_F(Spawner, AParkedPlayerFillsTheRingUntilThePoolsRunDry) {
    World({0, 1, 0}, {"Car1"}, 60);
    Road({.points = Circle(24), .lanes = 1, .loop = true}, R"(, "PoolLabels": ["Car1"])");
    const int perPass = 24;  // on a closed road every path point's column is a spawn point
    const int expect[] = {perPass, 2 * perPass, 60, 60, 60};
    run.Step();
    for (int pass = 0; pass < 5; ++pass) {
        EXPECT_EQ(static_cast<int>(Cars().size()), expect[pass]) << "after pass " << pass + 1;
        run.StepSeconds(6.05f);
    }
    EXPECT_EQ(registry->Pools[0].ObjectCount(), 60);
    EXPECT_EQ(KORA::RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity), nullptr);
}

TEST_F(Spawner, PassesComeEverySpawnPeriodPlusAFrame) {
    World({0, 1, 0}, {"Car1"}, 200);
    Road({.points = Circle(24), .lanes = 1, .loop = true},
         R"(, "PoolLabels": ["Car1"], "spawnPeriod": 2)");
    std::vector<int> passFrames;
    std::set<int> drivers;  // every spawn adds a fresh driver
    for (int frame = 1; frame <= 60 * 7; ++frame) {
        run.Step();
        const size_t before = drivers.size();
        for (CarAIController* d : Cars()) {
            drivers.insert(d->GetInstanceID());
            // Gone at once, so the next pass finds its points free (a held point takes no car).
            KORA::ObjectPoolingExtentions::Recycle(&d->gameObject());
        }
        if (drivers.size() != before) passFrames.push_back(frame);
    }
    // Waits of 2 s + 1/60 s from the frame of each pass: frames 1, 122, 243, 364.
    EXPECT_EQ(passFrames, (std::vector<int>{1, 122, 243, 364}));
    EXPECT_EQ(drivers.size(), 4u * 24);
}

TEST_F(Spawner, ALabelWithoutAPoolLogsAndSpawnsNothingThere) {
    World({20, 1, 0}, {"Car1"}, 10);
    jl::LogCapture cap;
    Road({.points = Straight(3)}, R"(, "PoolLabels": ["Becak"])");
    run.Step();
    EXPECT_TRUE(Cars().empty());
    EXPECT_EQ(cap.Count("Trying to get a Pool with label: 'becak' That doesn't exists!"), 4);
}

TEST_F(Spawner, ARoadWithFewerThanTwoPointsSpawnsNothing) {
    World({20, 1, 0}, {"Car1"}, 10);
    Road({.points = {{0, 0, 0}}}, R"(, "PoolLabels": ["Car1"])");
    run.StepSeconds(7);
    EXPECT_TRUE(Cars().empty());
}

}  // namespace

// A new car never appears inside another: a point a vehicle stands on (or the car just put on the
// point before it in the same pass) takes none, while the next lane beside it does.
TEST_F(Spawner, APointHeldByAVehicleTakesNoNewCar) {
    World({0, 1, -300}, {"Car1"}, 20);  // the road 300 to 610 m away: no pass fills it
    TrafficManager* road = Road({.points = Straight(32)}, R"(, "PoolLabels": ["Car1"])");
    jl::GameObject* first = road->SpawnCar(0, 5);
    ASSERT_TRUE(first);
    run.Step();  // the car's body is in the world now
    EXPECT_EQ(road->SpawnCar(0, 5), nullptr) << "on the car";
    EXPECT_NE(road->SpawnCar(1, 5), nullptr) << "the next lane is free";
    player->transform().SetPosition(road->points(0, 9) + jl::Vec3(0, 1, 0));
    run.Step();
    EXPECT_EQ(road->SpawnCar(0, 9), nullptr) << "on the player";
}

// The first fill leaves the player's surroundings and its lane ahead and behind empty.
TEST_F(Spawner, TheFirstFillLeavesTheRoadAroundAndAlongThePlayerClear) {
    World({0, 1, 100}, {"Car1"}, 80);
    Road({.points = Straight(32)}, R"(, "PoolLabels": ["Car1"])");
    run.Step();
    const jl::Vec3 at = player->transform().position();
    int cars = 0;
    for (const CarAIController* d : Cars()) {
        const jl::Vec3 d3 = d->transform().position() - at;
        EXPECT_GT(jl::Magnitude(d3), TrafficManager::kPlayerClearance);
        const bool inLane = std::fabs(d3.z) < TrafficManager::kClearAlong &&
                            std::fabs(d3.x) < TrafficManager::kClearWidth;
        EXPECT_FALSE(inLane) << "a car " << d3.z << " m along, " << d3.x << " m aside";
        ++cars;
    }
    EXPECT_GT(cars, 10) << "the rest of the road fills";
}
