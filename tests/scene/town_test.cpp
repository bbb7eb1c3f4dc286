// The town of the driving scene: it builds without a complaint, the player starts in a lane with
// a clear road ahead, and every job site of the sites file lies on the town's ground, the sea's
// volumes where the water is.
#include <gtest/gtest.h>

#include <cmath>

#include "drive_test_util.h"
#include "engine/loader.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "traffic/traffic_manager.h"

using namespace drive_test;

namespace {

class Town : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        ASSERT_TRUE(run.LoadScene("Drive"));
        run.Step(2);
        ASSERT_TRUE(jl::ReadJsonFile("scenes/drive/town_sites.json", sites));
    }

    static jl::Vec3 V(const jl::Json& a) {
        return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
    }

    // Height of the first solid surface below p (from 6 m above it), or NaN.
    static float GroundBelow(jl::Vec3 p, const jl::Rigidbody* ignore = nullptr) {
        jl::RaycastHit hit;
        if (!jl::Physics::Raycast(p + jl::Vec3(0, 6, 0), jl::kDown, hit, 20,
                                  jl::kDefaultRaycastLayers, false, ignore))
            return std::nanf("");
        return hit.point.y;
    }

    jl::LogCapture log;
    jl::HeadlessRunner run{1.0f / 50};
    jl::Json sites;
};

TEST_F(Town, BuildsWithoutAComplaintAndStartsThePlayerInALaneWithTheRoadAheadClear) {
    for (const jl::LoggedLine& line : log.lines())
        EXPECT_LT(line.level, jl::LogLevel::Warning) << line.text;
    const jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    const jl::Vec3 p = player->transform().position(), f = player->transform().forward();
    // On a traffic lane: some lane of the town passes within half a metre of the spawn.
    float nearest = 1e9f;
    for (jl::GameObject* o : jl::World::Current().objects()) {
        const TrafficManager* road = o->GetComponent<TrafficManager>();
        if (!road) continue;
        const auto& pts = road->pathPointTransform;
        for (size_t i = 0; i < pts.size(); ++i) {
            const jl::Vec3 a = pts[i]->transform().position();
            const jl::Vec3 b = pts[(i + 1) % pts.size()]->transform().position();
            const jl::Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
            const float t = jl::Clamp01(glm::dot(ap, ab) / std::max(glm::dot(ab, ab), 1e-6f));
            nearest = std::min(nearest, glm::length(ap - ab * t));
        }
    }
    EXPECT_LT(nearest, 0.5f);
    EXPECT_NEAR(GroundBelow(p, player->GetComponent<jl::Rigidbody>()), 0, 0.05f);
    // No traffic car in that lane for 60 m ahead once the traffic has filled in.
    for (jl::GameObject* car : jl::GameObject::FindGameObjectsWithTag("Car")) {
        const jl::Vec3 d = car->transform().position() - p;
        const float along = d.x * f.x + d.z * f.z, across = std::fabs(d.x * f.z - d.z * f.x);
        EXPECT_FALSE(along > -5 && along < 60 && across < 2.5f)
            << car->name() << " at " << along << " m ahead";
    }
}

TEST_F(Town, EveryJobSiteLiesOnTheGroundWithinAMinutesDriveOfTheSpawn) {
    const float minute = 60 * 50 / 3.6f;  // metres at 50 km/h
    struct Site {
        std::string name;
        jl::Vec3 at;
        float drive;
    };
    std::vector<Site> all;
    for (const auto& s : sites["passenger_stops"]) {
        all.push_back({s["name"], V(s["stop"]), s["drive_from_spawn"]});
        all.push_back({s["name"].get<std::string>() + " kerb", V(s["kerb"]), s["drive_from_spawn"]});
    }
    for (const auto& s : sites["cargo"]) all.push_back({s["name"], V(s["pad"]), s["drive_from_spawn"]});
    // The ferry is met at the nearer pier; the other is where it lands.
    float nearerPier = 1e9f;
    for (const auto& s : sites["sea"]["piers"]) {
        all.push_back({s["name"], V(s["head"]), 0});
        nearerPier = std::min(nearerPier, s["drive_from_spawn"].get<float>());
    }
    EXPECT_LT(nearerPier, minute);
    for (const auto& s : sites["railway"]["level_crossings"])
        all.push_back({"level crossing", V(s["at"]), s["drive_from_spawn"]});
    EXPECT_GE(sites["passenger_stops"].size(), 3u);
    EXPECT_GE(sites["cargo"].size(), 3u);
    EXPECT_EQ(sites["sea"]["piers"].size(), 2u);
    EXPECT_EQ(sites["railway"]["level_crossings"].size(), 2u);
    for (const Site& s : all) {
        EXPECT_NEAR(GroundBelow(s.at), s.at.y, 0.1f) << s.name;
        EXPECT_LT(s.drive, minute) << s.name;
    }
}

TEST_F(Town, TheSeaVolumesLieUnderTheWaterAndNotUnderThePiers) {
    auto inSea = [](jl::Vec3 p) {
        for (jl::Collider* c : jl::Physics::OverlapSphere(p, 0.2f))
            if (c->CompareTag("Laut")) return true;
        return false;
    };
    const float water = sites["sea"]["water_level"];
    for (const auto& pier : sites["sea"]["piers"]) {
        const jl::Vec3 head = V(pier["head"]);
        EXPECT_FALSE(inSea(head + jl::Vec3(0, 0.5f, 0))) << "on " << pier["name"];
        EXPECT_TRUE(inSea({head.x * 0.5f, water - 2, head.z})) << "off " << pier["name"];
    }
    for (const auto& p : sites["sea"]["ferry_path"])
        EXPECT_TRUE(inSea(V(p) - jl::Vec3(0, 2, 0)));
}

}  // namespace
