// The traffic car driver on real physics: cruising, stopping for the player, for red-light
// markers and for slower cars, bend braking, and the four ways a car leaves the road; the same
// rules for a car far from the player, moved along its lane without physics, and its switches
// between the two.
#include "traffic/car_ai_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/render.h"
#include "pooling/object_pool.h"
#include "traffic/car_wheels.h"
#include "traffic/move_path.h"
#include "traffic/traffic_manager.h"
#include "traffic/traffic_test_util.h"

using traffictest::RoadDef;
using traffictest::Straight;
using traffictest::Vec;

namespace {

// A flat world with two straight roads along +Z (x = 0 and x = 40), the traffic pools and a
// player box standing off the roads. The roads' spawners are switched off: tests place each car
// themselves through the spawner's own spawn step. The player is far from the roads, so cars are
// kept simulated here unless a test says otherwise.
class Driver : public ::testing::Test {
protected:
    void TearDown() override { CarAIController::farTraffic = true; }
    void SetUp() override {
        CarAIController::farTraffic = false;
        const std::string off = R"(, "enabled": false, "PoolLabels": ["Car1"])";
        auto roots = traffictest::Build(
            {R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]})",
             R"({"name": "Player", "tag": "Player", "position": [300, 1, 100],
                "components": [{"type": "BoxCollider", "size": [2, 2, 4]}]})",
             R"({"name": "Pools", "components": [{"type": "RecyclerManager", "Pools": [
                {"label": "Car1", "MaxItems": 6, "Prefab": "traffic/Car1"},
                {"label": "Car11", "MaxItems": 2, "Prefab": "traffic/Car11"},
                {"label": "Car13", "MaxItems": 2, "Prefab": "traffic/Car13"}]}]})",
             traffictest::RoadJson(
                 "Road", {.points = Straight(30), .type = "TrafficManager", .extra = off}),
             traffictest::RoadJson("Other", {.points = Offset(Straight(30), {40, 0, 0}),
                                             .type = "TrafficManager",
                                             .extra = off})});
        player = roots[1];
        road = roots[3]->GetComponent<TrafficManager>();
        other = roots[4]->GetComponent<TrafficManager>();
    }

    static std::vector<jl::Vec3> Offset(std::vector<jl::Vec3> p, jl::Vec3 by) {
        for (jl::Vec3& v : p) v += by;
        return p;
    }

    // A car from the pool `label` on lane `lane` at `column`, wanting `speed` m/s.
    CarAIController* Spawn(int lane, int column, float speed, const char* label = "Car1",
                           TrafficManager* on = nullptr) {
        on = on ? on : road;
        on->PoolLabels = {label};
        jl::GameObject* car = on->SpawnCar(lane, column);
        EXPECT_NE(car, nullptr);
        if (!car) return nullptr;
        CarAIController* d = car->GetComponent<CarAIController>();
        d->moveSpeed = speed;
        return d;
    }

    static float Speed(const CarAIController* d) { return d->Speed(); }
    static float Front(const CarAIController* d) {
        return d->transform().position().z + d->bc->size.z / 2;
    }

    // A red-light marker across lane 0 of the road at x = 0.
    jl::GameObject* Marker(float z, const std::string& extra = "") {
        return traffictest::Build(
            {R"({"name": "Merah", "tag": "LampuMerah", "position": [-3, 0, )" + std::to_string(z) +
             R"(], "components": [{"type": "BoxCollider",
                                   "isTrigger": true, "size": [4, 2.5, 0.6], "center": [0, 1.25, 0]}]})"})
            [0];
    }

    // Runs until the condition holds or the time runs out; true when it held.
    bool RunUntil(float seconds, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            run.Step();
            if (done()) return true;
        }
        return false;
    }

    jl::HeadlessRunner run;
    jl::GameObject* player = nullptr;
    TrafficManager* road = nullptr;
    TrafficManager* other = nullptr;
};

TEST_F(Driver, CruisesAlongItsLaneAtItsSpeed) {
    CarAIController* d = Spawn(0, 2, 15);
    run.StepSeconds(12);
    EXPECT_FLOAT_EQ(d->startSpeed, 15);
    EXPECT_TRUE(d->isACar);
    EXPECT_FALSE(d->isABike);
    EXPECT_NEAR(Speed(d), 15, 0.3f);
    EXPECT_LE(Speed(d), d->curMoveSpeed + 0.1f);  // held by the driver's own cap
    const jl::Vec3 p = d->transform().position();
    EXPECT_NEAR(p.x, -3, 0.1f);  // lane 0, left of the centre line
    EXPECT_GT(p.z, 100);
    EXPECT_GT(d->transform().forward().z, 0.99f);
    EXPECT_FALSE(d->moveBrake);  // a straight road never brakes
}

TEST_F(Driver, StopsForThePlayerAndDrivesOnWhenTheWayIsClear) {
    player->transform().SetPosition({-3, 1, 150});
    CarAIController* d = Spawn(0, 2, 15);
    ASSERT_TRUE(RunUntil(30, [&] { return Front(d) > 100 && Speed(d) < 0.05f; }));
    EXPECT_TRUE(d->tempStop);
    EXPECT_LT(Front(d), 148);  // short of the player's box
    EXPECT_GT(Front(d), 138);  // seen only within the rays' 10 m
    run.StepSeconds(3);
    EXPECT_LT(Speed(d), 0.05f);  // and it stays there
    player->transform().SetPosition({300, 1, 100});
    run.StepSeconds(12);
    EXPECT_FALSE(d->tempStop);
    EXPECT_FLOAT_EQ(d->moveSpeed, d->startSpeed);
    EXPECT_GT(Speed(d), 13);
}

// The rules that hold for simulated cars and for cars far from the player alike.
class DriverModes : public Driver, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Driver::SetUp();
        CarAIController::farTraffic = GetParam();
    }
};
INSTANTIATE_TEST_SUITE_P(Traffic, DriverModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Far" : "Simulated"; });

TEST_P(DriverModes, RedMarkerWithinTheRaysStopsTheCarUntilItIsSwitchedOff) {
    struct Case {
        float ahead;  // marker distance from the car's front at rest
        bool movesFirst;
    };
    for (const Case c : {Case{9, false}, Case{25, true}}) {
        CarAIController* d = Spawn(0, 3, 15);  // front at z = 20 + 2.25
        jl::GameObject* marker = Marker(22.25f + c.ahead);
        run.Step(2);
        EXPECT_EQ(d->tempStop, !c.movesFirst) << c.ahead << " m";
        run.StepSeconds(15);
        EXPECT_TRUE(d->tempStop) << c.ahead << " m";
        EXPECT_LT(Speed(d), 0.05f) << c.ahead << " m";
        EXPECT_LT(Front(d), 22.25f + c.ahead - 0.3f) << c.ahead << " m";
        EXPECT_EQ(d->far(), GetParam()) << c.ahead << " m";
        if (c.movesFirst)
            EXPECT_GT(Front(d), 22.25f + c.ahead - 10) << "stopped before seeing the marker";
        else
            EXPECT_LT(Front(d), 22.4f) << "it never set off";
        marker->SetActive(false);
        run.StepSeconds(8);
        EXPECT_FALSE(d->tempStop) << c.ahead << " m";
        EXPECT_GT(Front(d), 22.25f + c.ahead + 5) << c.ahead << " m";
        KORA::ObjectPoolingExtentions::Recycle(&d->gameObject());
        jl::Destroy(marker);
        run.Step();
    }
}

TEST_F(Driver, RedMarkerOnlyASideRayReachesBeyondTenMetresSlowsTheCar) {
    CarAIController* d = Spawn(0, 3, 15);
    run.Step();  // the driver's first frame
    // The right ray starts 1 m to the side, so its hit lies more than 10 m from the front point.
    const jl::Vec3 front = d->fwdVector;
    traffictest::Build({R"({"name": "Merah", "tag": "LampuMerah", "position": )" +
                        Vec({front.x + 1.1f, 0, front.z + 9.97f + 0.1f}) +
                        R"(, "components": [{"type": "BoxCollider", "isTrigger": true,
                        "size": [0.3, 2.5, 0.2], "center": [0, 1.25, 0]}]})"});
    run.Step();
    EXPECT_FALSE(d->tempStop);
    EXPECT_FLOAT_EQ(d->moveSpeed, 15 * 0.3f);
}

TEST_P(DriverModes, AQueueBehindARedMarkerStaysStoppedUntilItsHeadMovesOff) {
    jl::GameObject* marker = Marker(130);
    CarAIController* head = Spawn(0, 10, 15);
    CarAIController* middle = Spawn(0, 6, 15);
    CarAIController* tail = Spawn(0, 2, 15);
    run.StepSeconds(30);
    for (const CarAIController* d : {head, middle, tail}) {
        EXPECT_TRUE(d->tempStop);
        EXPECT_LT(Speed(d), 0.05f);
        EXPECT_EQ(d->far(), GetParam());
    }
    EXPECT_LT(Front(head), 130);
    // Each follower closed up to within its rays of the car ahead, without touching it.
    for (auto [ahead, behind] : {std::pair{head, middle}, std::pair{middle, tail}}) {
        const float gap = ahead->transform().position().z - ahead->bc->size.z / 2 - Front(behind);
        EXPECT_GT(gap, 0.5f);
        EXPECT_LT(gap, 10);
    }
    marker->SetActive(false);
    run.StepSeconds(8);
    for (const CarAIController* d : {head, middle, tail}) {
        EXPECT_FALSE(d->tempStop);
        EXPECT_GT(Speed(d), 5);
    }
    EXPECT_GT(Front(tail), 130);
}

// A car driving past the player: far at first, simulated near the player, far again beyond. At
// each switch it keeps its place, its lane and its speed; apart from the switches, a far car that
// no camera sees moves only every few steps, so its path is checked over that many steps.
TEST_F(Driver, ACarSwitchingFarNearFarKeepsItsLaneAndSpeed) {
    CarAIController::farTraffic = true;
    run.SetFrameTime(jl::Time::fixedDeltaTime());  // one physics step a frame
    const float dt = jl::Time::fixedDeltaTime();
    auto roots = traffictest::Build({traffictest::RoadJson(
        "Long", {.points = Offset(Straight(60), {-100, 0, 0}),
                 .type = "TrafficManager",
                 .extra = R"(, "enabled": false, "PoolLabels": ["Car1"])"})});
    auto* longRoad = roots[0]->GetComponent<TrafficManager>();
    player->transform().SetPosition({-115, 1, 250});  // beside the road, out of the rays
    CarAIController* d = Spawn(0, 2, 15, "Car1", longRoad);
    constexpr int kWindow = CarAIController::kFarEvery;
    struct Sample {
        jl::Vec3 at;
        float speed;
        bool far;
    };
    std::vector<Sample> samples;
    std::vector<bool> modes;  // each change of mode, in order
    while (d->transform().position().z < 480 && samples.size() < 60 * 60) {
        run.Step();
        samples.push_back({d->transform().position(), Speed(d), d->far()});
        if (modes.empty() || modes.back() != d->far()) modes.push_back(d->far());
    }
    ASSERT_TRUE(d->gameObject().activeSelf());
    EXPECT_EQ(modes, (std::vector<bool>{false, true, false, true}));
    // No step moves it farther than its speed allows over the steps a far car waits to move,
    // and it never waits longer than that.
    float worstSwitch = 0, worstAside = 0, worstJump = 0, lowest = 1e9f, highest = -1e9f;
    int longestWait = 0, wait = 0;
    for (size_t i = kWindow; i < samples.size(); ++i) {
        const Sample &a = samples[i - 1], &b = samples[i];
        if (a.far != b.far) worstSwitch = std::max(worstSwitch, std::fabs(b.speed - a.speed));
        if (b.at.z < 60) continue;  // under way
        worstAside = std::max(worstAside, std::fabs(b.at.x + 103));
        lowest = std::min(lowest, b.at.y);
        highest = std::max(highest, b.at.y);
        float fastest = 0;
        for (size_t k = i - kWindow; k <= i; ++k) fastest = std::max(fastest, samples[k].speed);
        worstJump = std::max(worstJump, jl::Distance(a.at, b.at) - fastest * kWindow * dt);
        wait = jl::Distance(a.at, b.at) < 1e-4f ? wait + 1 : 0;
        longestWait = std::max(longestWait, wait);
    }
    EXPECT_LT(worstSwitch, 0.3f);       // m/s in the step of a switch
    EXPECT_LT(worstAside, 0.3f);        // m off the lane's line
    EXPECT_LT(highest - lowest, 0.1f);  // no hop at a switch
    EXPECT_LT(worstJump, 0.05f);        // m beyond what its speed covers
    EXPECT_LT(longestWait, kWindow);
    EXPECT_NEAR(samples.back().speed, 15, 0.3f);
}

// How far a tyre mesh has turned about its axle, in degrees: its rotation with the wheel
// collider's own rotation and steering taken out.
float TyreSpin(const CarWheels& wheels, size_t i) {
    const jl::WheelCollider& wc = *wheels.WheelColliders[i];
    const jl::Quat mount = wc.transform().rotation() * jl::AngleAxis(wc.steerAngle, jl::kUp);
    const jl::Quat spin = glm::inverse(mount) * wheels.tireMeshes[i]->rotation();
    return 2 * std::atan2(jl::Dot(jl::Vec3(spin.x, spin.y, spin.z), jl::kRight), spin.w) *
           jl::kRad2Deg;
}

float Wrapped(float degrees) {
    return std::remainder(degrees, 360.0f);
}

// A camera 12 m behind and above the car, looking at it (seen in the frame that follows), or
// looking straight up, away from everything.
void Aim(jl::Camera& eye, const CarAIController& d, bool atTheCar) {
    const jl::Vec3 car = d.transform().position();
    const jl::Vec3 from = car + jl::Vec3(4, 6, -10);
    eye.transform().SetPositionAndRotation(
        from, atTheCar ? jl::LookRotation(jl::Normalized(car - from)) : jl::LookRotation(jl::kUp,
                                                                                     jl::kForward));
}

// A far car is moved along its lane without its wheels' physics: while a camera sees it, its
// tyres roll by the distance moved over their radius; unseen, they are left as they are.
TEST_F(Driver, AFarCarSeenRollsItsTyresByTheDistanceItMoves) {
    CarAIController::farTraffic = true;
    run.SetFrameTime(jl::Time::fixedDeltaTime());
    jl::Camera& eye = *traffictest::Build({R"({"name": "Eye", "components": [{"type": "Camera"}]})"})[0]
                           ->GetComponent<jl::Camera>();
    for (const bool seen : {true, false}) {
        CarAIController* d = Spawn(0, 2, 15);
        ASSERT_TRUE(RunUntil(10, [&] {
            Aim(eye, *d, seen);
            return d->far();
        }));
        const CarWheels& wheels = *d->GetComponent<CarWheels>();
        ASSERT_EQ(wheels.WheelColliders.size(), 4u);
        std::vector<float> turned(4, 0), last(4);
        for (size_t i = 0; i < 4; ++i) last[i] = TyreSpin(wheels, i);
        const jl::Vec3 start = d->transform().position();
        for (int step = 0; step < 120; ++step) {
            Aim(eye, *d, seen);
            run.Step();
            for (size_t i = 0; i < 4; ++i) {
                const float now = TyreSpin(wheels, i);
                turned[i] += Wrapped(now - last[i]);
                last[i] = now;
            }
        }
        ASSERT_TRUE(d->far());
        const float moved = jl::Distance(start, d->transform().position());
        ASSERT_GT(moved, 10);
        for (size_t i = 0; i < 4; ++i) {
            const float expected = seen ? moved / wheels.WheelColliders[i]->radius * jl::kRad2Deg : 0;
            EXPECT_NEAR(turned[i], expected, 0.5f) << "wheel " << i << (seen ? " seen" : " unseen");
        }
        KORA::ObjectPoolingExtentions::Recycle(&d->gameObject());
        run.Step();
    }
}

// A car passing the player under a camera's eye: simulated, far, simulated, far. In every step,
// switches included, its tyres turn by what it moved over their radius: they neither stop nor
// jump when the car changes between its body's wheels and being moved along its lane.
TEST_F(Driver, TyresTurnWithoutAJumpWhenACarSwitchesFarAndBack) {
    CarAIController::farTraffic = true;
    run.SetFrameTime(jl::Time::fixedDeltaTime());
    jl::Camera& eye = *traffictest::Build({R"({"name": "Eye", "components": [{"type": "Camera"}]})"})[0]
                           ->GetComponent<jl::Camera>();
    auto roots = traffictest::Build({traffictest::RoadJson(
        "Long", {.points = Offset(Straight(60), {-100, 0, 0}),
                 .type = "TrafficManager",
                 .extra = R"(, "enabled": false, "PoolLabels": ["Car1"])"})});
    player->transform().SetPosition({-115, 1, 250});
    CarAIController* d = Spawn(0, 2, 15, "Car1", roots[0]->GetComponent<TrafficManager>());
    const CarWheels& wheels = *d->GetComponent<CarWheels>();
    const size_t rear = 2;  // not steered: its mesh's turn is the spin alone
    ASSERT_LT(wheels.WheelColliders[rear]->transform().localPosition().z, 0);
    const float radius = wheels.WheelColliders[rear]->radius;
    std::vector<bool> modes;
    float worst = 0, worstAtSwitch = 0;
    jl::Vec3 at = d->transform().position();
    float spin = TyreSpin(wheels, rear);
    bool far = d->far();
    while (d->transform().position().z < 480 && modes.size() < 10) {
        Aim(eye, *d, true);
        run.Step();
        const jl::Vec3 now = d->transform().position();
        const float turned = Wrapped(TyreSpin(wheels, rear) - spin);
        const float error = std::fabs(Wrapped(turned - jl::Distance(at, now) / radius * jl::kRad2Deg));
        if (now.z > 60) worst = std::max(worst, error);  // under way
        if (d->far() != far) worstAtSwitch = std::max(worstAtSwitch, error);
        if (modes.empty() || modes.back() != d->far()) modes.push_back(d->far());
        at = now;
        spin = TyreSpin(wheels, rear);
        far = d->far();
    }
    ASSERT_EQ(modes, (std::vector<bool>{false, true, false, true}));
    EXPECT_LT(worst, 1.5f);         // degrees in one step (a step turns a tyre some 40)
    EXPECT_LT(worstAtSwitch, 1.5f);
}

// A simulated car's tyre meshes are placed only in frames a camera may see the car: unseen, they
// are left behind their wheels; the frame the camera turns to it, they are in place when drawn.
TEST_F(Driver, TyresArePlacedOnlyWhileTheCarMayBeSeenAndInPlaceWhenItIs) {
    run.SetFrameTime(jl::Time::fixedDeltaTime());
    jl::Camera& eye = *traffictest::Build({R"({"name": "Eye", "components": [{"type": "Camera"}]})"})[0]
                           ->GetComponent<jl::Camera>();
    CarAIController* d = Spawn(0, 2, 15);
    const CarWheels& wheels = *d->GetComponent<CarWheels>();
    // How far, in degrees, the farthest tyre mesh is turned from its wheel's pose.
    auto off = [&] {
        float worst = 0;
        for (size_t i = 0; i < wheels.WheelColliders.size(); ++i) {
            jl::Vec3 p;
            jl::Quat q;
            wheels.WheelColliders[i]->GetWorldPose(p, q);
            const float dot = std::min(1.0f, std::fabs(glm::dot(q, wheels.tireMeshes[i]->rotation())));
            worst = std::max(worst, 2 * std::acos(dot) * jl::kRad2Deg);
        }
        return worst;
    };
    float drawnOff = -1;
    eye.onPreRender = [&](jl::Camera&) { drawnOff = off(); };
    for (int step = 0; step < 90; ++step) {
        Aim(eye, *d, false);
        run.Step();
    }
    EXPECT_GT(Speed(d), 2);
    EXPECT_GT(drawnOff, 1) << "unseen, the tyres were not placed";
    Aim(eye, *d, true);
    run.Step();
    EXPECT_LT(drawnOff, 0.01f) << "drawn in place the frame the car came into view";
    eye.onPreRender = nullptr;
}

// The car-following rule, case by case, with the cars' real bodies.
TEST_F(Driver, CarInViewFollowsTheRuleForTheCarAhead) {
    CarAIController* self = Spawn(0, 2, 15);
    CarAIController* ahead = Spawn(0, 5, 15);
    run.Step();
    struct Case {
        float distance, selfSpeed, aheadSpeed;
        bool aheadStopping, stopBefore;
        float expectSpeed;  // × startSpeed
        bool expectStop;
    };
    const Case cases[] = {
        {8, 10, 5, false, false, 1, true},     // slower car close ahead: stop
        {8, 10, 10, false, true, 1, false},    // as fast and going: keep going
        {8, 10, 12, true, true, 1, true},      // as fast but stopping: keep the present state
        {8, 10, 12, true, false, 1, false},    //   (either way)
        {20, 10, 0, true, true, 0.5f, false},  // far, stopping: half speed, go
        {20, 10, 0, false, true, 1, false},    // far, going: full speed
    };
    for (const Case& c : cases) {
        self->rigbody->SetVelocity({0, 0, c.selfSpeed});
        ahead->rigbody->SetVelocity({0, 0, c.aheadSpeed});
        ahead->tempStop = c.aheadStopping;
        float moveSpeed = 15;
        bool tempStop = c.stopBefore;
        CarAIController::CarInView(&ahead->gameObject(), self->rigbody, c.distance, 15, moveSpeed,
                                   tempStop, 16);
        EXPECT_FLOAT_EQ(moveSpeed, 15 * c.expectSpeed) << c.distance << " m, " << c.aheadSpeed;
        EXPECT_EQ(tempStop, c.expectStop) << c.distance << " m, " << c.aheadSpeed;
    }
    float moveSpeed = 15;
    bool tempStop = true;
    CarAIController::CarInView(nullptr, self->rigbody, 5, 15, moveSpeed, tempStop, 16);
    EXPECT_TRUE(tempStop);  // nothing there: nothing changes
}

// A car coming the other way drives in another lane whatever its lane index: were it to hold
// the car it meets, two cars nose to nose (round a bend, across a junction) would each wait for
// the other for ever.
TEST_F(Driver, OnlyCarsOnTheSameLaneIndexGoingTheSameWayHoldTheCarBehind) {
    struct Case {
        int lane;
        bool otherRoad;
        bool oncoming;
        bool holds;
    };
    for (const Case c : {Case{0, false, false, true}, Case{0, true, false, true},
                         Case{1, false, false, false}, Case{0, false, true, false}}) {
        // A standing car on the given lane index, put into the path of a car on lane 0.
        CarAIController* obstacle = Spawn(c.lane, 2, 0, "Car1", c.otherRoad ? other : road);
        obstacle->transform().SetPositionAndRotation(
            {-3, 0, 120}, c.oncoming ? jl::Euler(0, 180, 0) : jl::kIdentity);
        // ahead of it, so it stays on the road
        obstacle->movePath->finishPos = {-3, 0, c.oncoming ? -100.0f : 250.0f};
        CarAIController* d = Spawn(0, 2, 15);
        const bool reached = RunUntil(30, [&] { return Front(d) > 120 - 2.25f - 9; });
        ASSERT_TRUE(reached);
        run.StepSeconds(0.2f);
        EXPECT_EQ(d->tempStop, c.holds) << "lane " << c.lane
                                        << (c.otherRoad ? " of the other road" : "")
                                        << (c.oncoming ? ", coming the other way" : "");
        if (!c.holds) {
            EXPECT_FLOAT_EQ(d->moveSpeed, d->startSpeed);
        }
        for (CarAIController* car : {obstacle, d})
            KORA::ObjectPoolingExtentions::Recycle(&car->gameObject());
        run.Step();
    }
}

TEST_F(Driver, BendBrakingHoldsThirtyPercentWithinTenMetresOfASharpTarget) {
    // One lane along the centre line, bending 30 degrees to the right at z = 200.
    std::vector<jl::Vec3> pts = Straight(21);
    for (int k = 1; k <= 16; ++k)
        pts.push_back(jl::Vec3(5, 0, 8.66f) * static_cast<float>(k) + pts[20]);
    auto roots = traffictest::Build({traffictest::RoadJson(
        "Bend", {.points = pts,
                 .lanes = 1,
                 .type = "TrafficManager",
                 .extra = R"(, "enabled": false, "PoolLabels": ["Car1"])"})});
    auto* bend = roots[0]->GetComponent<TrafficManager>();
    CarAIController* d = Spawn(0, 2, 15, "Car1", bend);
    const jl::GameObject* car = &d->gameObject();
    float farthestBraking = 0, slowest = 1e9f;
    int brakingFrames = 0;
    for (int i = 0; i < 60 * 25; ++i) {
        run.Step();
        if (!car->activeSelf()) break;
        const jl::Vec3 p = d->transform().position();
        const jl::Vec3 target = d->movePath->finishPos;
        const float dist = std::hypot(p.x - target.x, p.z - target.z);
        if (d->moveBrake) {
            ++brakingFrames;
            EXPECT_FLOAT_EQ(d->moveSpeed, d->startSpeed * 0.3f);
            farthestBraking = std::max(farthestBraking, dist);
            slowest = std::min(slowest, d->curMoveSpeed);
        } else if (i > 0 && d->movePath->targetPoint > 3) {
            EXPECT_FLOAT_EQ(d->moveSpeed, d->startSpeed);
        }
        if (p.x > 30) break;
    }
    ASSERT_TRUE(car->activeSelf());
    EXPECT_GT(brakingFrames, 10);
    EXPECT_LT(farthestBraking, 10.5f);  // only within 10 m of its target (a frame's travel)
    EXPECT_LT(slowest, 12);             // and the speed limit follows it down
    run.StepSeconds(2);
    ASSERT_TRUE(car->activeSelf());
    EXPECT_FALSE(d->moveBrake);
    EXPECT_FLOAT_EQ(d->moveSpeed, d->startSpeed);
}

TEST_F(Driver, SteersBackOntoItsLaneThroughTheFrontWheels) {
    CarAIController* d = Spawn(0, 2, 12);
    const jl::GameObject* car = &d->gameObject();
    ASSERT_TRUE(RunUntil(10, [&] { return d->movePath->targetPoint == 5; }));  // heads for z = 40
    // Knocked 1 m off its lane and 20 degrees to the left while driving.
    d->transform().SetPositionAndRotation(d->transform().position() + jl::Vec3(-1, 0, 0),
                                          jl::Euler(0, -20, 0));
    run.StepSeconds(10);
    ASSERT_TRUE(car->activeSelf());
    EXPECT_NEAR(d->transform().position().x, -3, 0.3f);
    EXPECT_GT(d->transform().forward().z, 0.995f);
    EXPECT_GT(d->movePath->targetPoint, 8);
}

TEST_F(Driver, AnOverturnedCarLeavesAfterJustOverOneSecond) {
    run.SetFrameTime(jl::Time::fixedDeltaTime());  // one physics step a frame
    CarAIController* d = Spawn(0, 3, 0);
    const jl::GameObject* car = &d->gameObject();
    run.Step(3);
    // Held in the air: with no wanted speed the driver's cap keeps it where it is.
    d->transform().SetPosition(d->transform().position() + jl::Vec3(0, 3, 0));
    run.Step(49);
    ASSERT_TRUE(car->activeSelf());
    EXPECT_GT(d->upTurnTimer, 0.9f);
    EXPECT_LE(d->upTurnTimer, 1);
    run.Step(4);  // the step that takes it past one second gives it back
    EXPECT_FALSE(car->activeSelf());
}

TEST_F(Driver, ACarThatLandsWithinOneSecondCarriesOn) {
    CarAIController* d = Spawn(0, 3, 15);
    run.StepSeconds(1);
    d->transform().SetPosition(d->transform().position() + jl::Vec3(0, 1.5f, 0));
    float longest = 0;
    for (int i = 0; i < 120; ++i) {
        run.Step();
        longest = std::max(longest, d->upTurnTimer);
    }
    EXPECT_GT(longest, 0.3f);  // it was in the air for a while
    EXPECT_LT(longest, 1);
    EXPECT_EQ(d->upTurnTimer, 0);
    EXPECT_TRUE(d->gameObject().activeSelf());
}

TEST_F(Driver, ACarFacingMoreThanSixtyDegreesOffItsTargetForTwoSecondsLeaves) {
    struct Case {
        float turn;
        bool leaves;
    };
    for (const Case c : {Case{90, true}, Case{50, false}}) {
        CarAIController* d = Spawn(0, 3, 0);
        jl::GameObject* car = &d->gameObject();
        run.Step();
        d->transform().SetRotation(jl::Euler(0, c.turn, 0));
        run.StepSeconds(1.9f);
        ASSERT_TRUE(car->activeSelf()) << c.turn;
        EXPECT_EQ(d->hilang, c.leaves) << c.turn;
        if (!c.leaves) {
            EXPECT_EQ(d->waktu, 0);
        }
        run.StepSeconds(0.2f);
        EXPECT_EQ(car->activeSelf(), !c.leaves) << c.turn;
        KORA::ObjectPoolingExtentions::Recycle(car);
        run.Step();
    }
}

TEST_F(Driver, LeavesWhenMoreThan350MetresFromThePlayer) {
    for (const float away : {349.0f, 351.0f}) {
        CarAIController* d = Spawn(0, 3, 0);
        jl::GameObject* car = &d->gameObject();
        const jl::Vec3 at = car->transform().position();
        player->transform().SetPosition(at + jl::Vec3(away, 0, 0));
        run.Step(2);
        EXPECT_EQ(car->activeSelf(), away < 350) << away;
        KORA::ObjectPoolingExtentions::Recycle(car);
        run.Step();
    }
}

TEST_F(Driver, LeavesAtTheEndOfAnOpenLane) {
    jl::GameObject* car = &Spawn(0, 28, 12)->gameObject();  // the last path point is column 30
    ASSERT_TRUE(RunUntil(20, [&] { return !car->activeSelf(); }));
    EXPECT_EQ(car->GetComponent<CarAIController>(), nullptr);
    EXPECT_EQ(car->transform().position(), jl::Vec3(0));
}

TEST_F(Driver, ATwoWheelerFallsFreelyWhileHeadingForItsTarget) {
    CarAIController* d = Spawn(0, 3, 10, "Car13");
    run.StepSeconds(3);
    EXPECT_TRUE(d->isABike);
    EXPECT_FALSE(d->isACar);
    d->transform().SetPosition(d->transform().position() + jl::Vec3(1, 4, 0));
    run.StepSeconds(0.3f);
    const jl::Vec3 v = d->rigbody->velocity();
    EXPECT_LT(v.y, -2);  // gravity still acts on it
    const jl::Vec3 p = d->transform().position();
    const jl::Vec3 to = d->movePath->finishPos - p;
    EXPECT_GT(jl::Dot(jl::Normalized({v.x, 0, v.z}), jl::Normalized({to.x, 0, to.z})), 0.999f);
    run.StepSeconds(8);
    EXPECT_NEAR(d->transform().position().x, -3, 0.3f);
    EXPECT_GT(d->transform().forward().z, 0.99f);  // turned to its lane by rotation
    EXPECT_NEAR(d->transform().up().y, 1, 1e-3f);  // upright
    EXPECT_NEAR(Speed(d), 10, 0.5f);
}

}  // namespace
