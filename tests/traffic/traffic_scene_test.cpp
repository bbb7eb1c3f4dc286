// The town's traffic content on the real engine: the traffic test scene, and the driving scene
// with each traffic level.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "pooling/object_pool.h"
#include "traffic/car_ai_controller.h"
#include "traffic/move_path.h"
#include "traffic/perempatan.h"
#include "traffic/traffic_manager.h"

namespace {

std::vector<CarAIController*> Cars() {
    std::vector<CarAIController*> out;
    for (jl::GameObject* o : jl::GameObject::FindGameObjectsWithTag("Car"))
        if (CarAIController* d = o->GetComponent<CarAIController>()) out.push_back(d);
    return out;
}

// Horizontal distance from a car to the lane segment it is driving along.
float OffLane(const CarAIController& d) {
    const MovePath& m = *d.movePath;
    const int previous = m.forward ? m.targetPoint - 1 : m.targetPoint + 1;
    if (previous < 0 || previous >= m.walkPath->points.columns()) return 0;
    const jl::Vec3 a = m.walkPath->points(m.w, previous), b = m.finishPos;
    const jl::Vec3 p = d.transform().position();
    const jl::Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? jl::Clamp01(glm::dot(ap, ab) / len2) : 0;
    return glm::length(ap - ab * t);
}

TEST(TrafficScene, TheTownFillsWithCarsThatKeepToTheirLanesAndStopAtTheLights) {
    jl::HeadlessRunner run;
    jl::LogCapture cap;
    ASSERT_TRUE(run.LoadScene("TrafficTest"));
    run.Step();
    const jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_GT(Cars().size(), 100u);  // the first fill
    const Perempatan* lights = nullptr;
    for (jl::GameObject* o : jl::World::Current().objects())
        if (!lights) lights = o->GetComponent<Perempatan>();
    ASSERT_NE(lights, nullptr);

    int heldAtRed = 0, samples = 0, offLane = 0;
    for (int second = 1; second <= 40; ++second) {
        run.Step(60);
        for (const CarAIController* d : Cars()) {
            const jl::Vec3 p = d->transform().position();
            ++samples;
            EXPECT_LT(jl::Distance(p, player->transform().position()), 350);
            offLane += OffLane(*d) > 1.5f;
            // A car standing just before approach 1's stop line (north-bound, from the south).
            if (lights->Merah1->activeSelf() && std::abs(p.x + 2) < 1 && p.z > -20 && p.z < -6.5f &&
                d->tempStop)
                ++heldAtRed;
        }
    }
    EXPECT_LT(offLane, samples / 50);  // a few cars are knocked about at the crossing
    EXPECT_GT(heldAtRed, 0);
    // Every label of the pool registry is in use, and no pool grew past its cap.
    const KORA::RecyclerManager* pools = KORA::RecyclerManager::Instance();
    ASSERT_NE(pools, nullptr);
    ASSERT_EQ(pools->Pools.size(), 15u);
    for (const KORA::RecycleBin& bin : pools->Pools) {
        EXPECT_GT(bin.ObjectCount(), 0) << bin.Label();
        EXPECT_LE(bin.ObjectCount(), bin.MaxItems) << bin.Label();
    }
    for (const jl::LoggedLine& line : cap.lines())
        EXPECT_NE(line.level, jl::LogLevel::Error) << line.text;
}

TEST(TrafficScene, EachTrafficLevelOfTheDrivingSceneSwitchesOnItsOwnGroup) {
    struct Level {
        const char* name;
        const char* group;
    };
    size_t previous = 0;
    for (const Level l : {Level{"Low", "TrafficLow"}, Level{"Medium", "TrafficMedium"},
                          Level{"High", "TrafficHigh"}}) {
        jl::HeadlessRunner run;
        jl::Prefs::SetString("Traffic", l.name);
        ASSERT_TRUE(run.LoadScene("Drive"));
        run.Step(3);
        for (const char* g : {"TrafficLow", "TrafficMedium", "TrafficHigh"})
            EXPECT_EQ(jl::GameObject::Find(g) != nullptr, std::string(g) == l.group) << l.name;
        const size_t cars = Cars().size();
        EXPECT_GT(cars, previous) << l.name << ": more traffic than the level below";
        previous = cars;
    }
}

}  // namespace
