// Ten game minutes of the default scene with heavy traffic (./test -R '^Soak'): no traffic car
// stands still for more than a minute away from a red light, and no two vehicles' boxes sink more
// than 0.3 m into each other. Prints the longest standstill and the deepest overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/world.h"
#include "platform/cmdline.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "scene/drive_test_util.h"
#include "traffic/car_ai_controller.h"

namespace {

// A vehicle's box in the world: centre, three unit axes, half sizes.
struct Box {
    jl::Vec3 centre;
    jl::Vec3 axis[3];
    jl::Vec3 half;
    std::string name;
};

// Named by its object, marked "(far)" while moved along its lane without physics.
Box BoxOf(const jl::BoxCollider& c) {
    const jl::Transform& t = c.transform();
    const jl::Vec3 scale = t.lossyScale();
    const CarAIController* driver = c.gameObject().GetComponent<CarAIController>();
    return {t.TransformPoint(c.center),
            {t.right(), t.up(), t.forward()},
            glm::abs(c.size * scale) * 0.5f,
            c.gameObject().name() + (driver && driver->far() ? " (far)" : "")};
}

float Extent(const Box& b, jl::Vec3 axis) {
    return b.half.x * std::fabs(jl::Dot(b.axis[0], axis)) +
           b.half.y * std::fabs(jl::Dot(b.axis[1], axis)) +
           b.half.z * std::fabs(jl::Dot(b.axis[2], axis));
}

// How far two boxes sink into each other: the smallest overlap along the separating-axis
// candidates (0 when some axis separates them).
float Penetration(const Box& a, const Box& b) {
    std::vector<jl::Vec3> axes(a.axis, a.axis + 3);
    axes.insert(axes.end(), b.axis, b.axis + 3);
    for (const jl::Vec3& u : a.axis)
        for (const jl::Vec3& v : b.axis) {
            const jl::Vec3 n = jl::Cross(u, v);
            if (jl::Dot(n, n) > 1e-6f) axes.push_back(jl::Normalized(n));
        }
    float depth = 1e9f;
    const jl::Vec3 d = b.centre - a.centre;
    for (const jl::Vec3& n : axes) {
        const float overlap = Extent(a, n) + Extent(b, n) - std::fabs(jl::Dot(d, n));
        if (overlap <= 0) return 0;
        depth = std::min(depth, overlap);
    }
    return depth;
}

// The largest solid box of each vehicle: the traffic cars' bodies and the player's.
std::vector<Box> VehicleBoxes(const jl::World& world) {
    std::vector<Box> boxes;
    for (const jl::GameObject* o : world.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        const bool traffic = o->GetComponent<CarAIController>() != nullptr;
        if (!traffic && !o->CompareTag("Player")) continue;
        const jl::BoxCollider* best = nullptr;
        for (const jl::BoxCollider* c : o->GetComponentsInChildren<jl::BoxCollider>())
            if (!c->isTrigger && c->enabled() &&
                (!best ||
                 c->size.x * c->size.y * c->size.z > best->size.x * best->size.y * best->size.z))
                best = c;
        if (best) boxes.push_back(BoxOf(*best));
    }
    return boxes;
}

// The traffic car right in front of `car` on its lane, as its own forward ray sees it.
const CarAIController* CarAhead(const CarAIController& car) {
    const jl::Transform& t = car.transform();
    const jl::Vec3 origins[3] = {car.fwdVector, car.LRVector - t.right(), car.LRVector + t.right()};
    jl::RaycastHit hit;
    if (jl::Physics::RaycastFirst(origins, t.forward(), hit, CarAIController::kRayLength,
                                  jl::kAllLayers, true, car.rigbody) < 0 ||
        !hit.collider)
        return nullptr;
    const jl::GameObject& other =
        hit.rigidbody ? hit.rigidbody->gameObject() : hit.collider->gameObject();
    return other.GetComponent<CarAIController>();
}

}  // namespace

TEST(SoakTraffic, TenMinutesOfHighTrafficNeitherJamsNorInterpenetrates) {
    constexpr float kFrameTime = 1.0f / 50;
    constexpr int kFramesPerSample = 50;  // a second
    constexpr int kSamples = 10 * 60;     // ten minutes
    constexpr float kRedLightReach = 30;  // a queue this close to a red marker waits for it
    constexpr float kPlayerReach = 15;    // cars held by the player's car wait for it
    drive_test::ResetGameState();
    jl::CommandLine::Clear();
    jl::CommandLine::Set({.autopilot = true});
    jl::HeadlessRunner run(kFrameTime);
    jl::Prefs::SetString("Traffic", "High");
    ASSERT_TRUE(run.LoadScene("Drive"));

    struct Still {
        jl::Vec3 at;
        float seconds = 0;
    };
    std::unordered_map<const CarAIController*, Still> still;
    float longest = 0, deepest = 0;
    std::string longestWhere, deepestWhere;
    int carsSeen = 0;
    for (int sample = 0; sample < kSamples; ++sample) {
        run.Step(kFramesPerSample);
        std::vector<jl::Vec3> reds;
        for (const jl::GameObject* o : run.world().objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->CompareTag("LampuMerah"))
                reds.push_back(o->transform().position());
        const jl::GameObject* player = jl::GameObject::FindWithTag("Player");
        // Who waits where: a car waits for a red light or the player when it is near one, or
        // when the car it queues behind does.
        std::unordered_map<const CarAIController*, Still> next;
        std::unordered_map<const CarAIController*, const CarAIController*> behind;
        std::unordered_map<const CarAIController*, bool> excused;
        for (const jl::GameObject* o : run.world().objects()) {
            const CarAIController* car =
                o->destroyed() ? nullptr : o->GetComponent<CarAIController>();
            if (!car || !car->isActiveAndEnabled()) continue;
            const jl::Vec3 p = o->transform().position();
            Still s{p, 0};
            const auto it = still.find(car);
            if (it == still.end())
                ++carsSeen;
            else if (jl::Distance(it->second.at, p) < 0.5f)
                s = {it->second.at, it->second.seconds + 1};
            next[car] = s;
            excused[car] =
                std::ranges::any_of(
                    reds, [&](jl::Vec3 r) { return jl::Distance(r, p) < kRedLightReach; }) ||
                (player && jl::Distance(player->transform().position(), p) < kPlayerReach);
            behind[car] = CarAhead(*car);
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (auto& [car, ok] : excused)
                if (!ok && behind[car] && excused.count(behind[car]) && excused[behind[car]])
                    ok = changed = true;
        }
        for (auto& [car, s] : next) {
            if (excused[car]) s.seconds = 0;
            if (s.seconds > longest) {
                longest = s.seconds;
                char where[96];
                std::snprintf(where, sizeof where, "%s at (%.0f, %.0f) after %d s",
                              car->gameObject().name().c_str(), s.at.x, s.at.z, sample + 1);
                longestWhere = where;
            }
        }
        still.swap(next);
        const std::vector<Box> boxes = VehicleBoxes(run.world());
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (jl::Distance(boxes[i].centre, boxes[j].centre) < 20) {
                    const float depth = Penetration(boxes[i], boxes[j]);
                    if (depth > deepest) {
                        deepest = depth;
                        char at[48];
                        std::snprintf(at, sizeof at, " at (%.0f, %.0f)", boxes[i].centre.x,
                                      boxes[i].centre.z);
                        deepestWhere = boxes[i].name + " and " + boxes[j].name + at + " after " +
                                       std::to_string(sample + 1) + " s";
                    }
                }
    }
    jl::CommandLine::Clear();
    std::printf(
        "[soak] traffic: %d cars seen; longest standstill away from a red light %.0f s "
        "(%s); deepest overlap of two vehicles %.2f m (%s)\n",
        carsSeen, longest, longestWhere.c_str(), deepest, deepestWhere.c_str());
    EXPECT_GT(carsSeen, 20) << "no heavy traffic came";
    EXPECT_LE(longest, 60) << longestWhere;
    EXPECT_LE(deepest, 0.3f) << deepestWhere;
}
