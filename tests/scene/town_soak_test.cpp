// Long runs of the town (left out of the default ./test; run with ./test -R '^Soak'): the
// autopilot laps the town with "Traffic" "High", staying on its road, while the traffic flows:
// no car stands still for a minute away from a red light.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "drive_test_util.h"
#include "input/autopilot.h"
#include "platform/cmdline.h"
#include "platform/physics.h"
#include "traffic/car_ai_controller.h"

using namespace drive_test;

namespace {

// The route is a closed loop: the modulo joins the last point back to the first. Height is
// ignored, and an empty route gives 1e30, which fails the distance check in the test rather than
// passing it.
float FlatDistanceToRoute(jl::Vec3 p, const std::vector<jl::Vec3>& route) {
    float best = 1e30f;
    for (size_t i = 0; i < route.size(); ++i) {
        const jl::Vec3 a = route[i], b = route[(i + 1) % route.size()];
        const jl::Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
        // The foot of the perpendicular, held within the segment. With a at (0, 0), b at (10, 0)
        // and p at (12, 3), 120 / 100 clamps to 1 and the distance runs from b: about 3.6. The
        // 1e-6 floor avoids dividing by zero when two route points coincide.
        const float t = jl::Clamp01(glm::dot(ap, ab) / std::max(glm::dot(ab, ab), 1e-6f));
        best = std::min(best, glm::length(ap - ab * t));
    }
    return best;
}

// True when an active red stop marker lies up to `reach` metres ahead of the car.
bool WaitingAtRed(const jl::Transform& car, float reach) {
    const jl::Vec3 p = car.position(), f = car.forward();
    for (jl::GameObject* m : jl::GameObject::FindGameObjectsWithTag("LampuMerah")) {
        const jl::Vec3 d = m->transform().position() - p;
        // Splits the offset into metres ahead and metres aside on the ground plane. For a car at
        // the origin facing +z, a marker at (2, 0, 40) is 40 ahead and 2 aside, so it counts; one
        // at (8, 0, 40) is too far aside.
        const float along = d.x * f.x + d.z * f.z;
        if (along > 0 && along < reach && std::fabs(d.x * f.z - d.z * f.x) < 6) return true;
    }
    return false;
}

// Text that is not a number reads as 0 and is raised to 1, so the loop always runs and there is at
// least one sample.
int SoakSeconds() {
    const char* s = std::getenv("JALAN_SOAK_SECONDS");
    return s ? std::max(1, std::atoi(s)) : 600;
}

}  // namespace

TEST(SoakTown, TheAutopilotLapsTheTownOnItsRoadWhileHighTrafficFlows) {
    jl::HeadlessRunner run(1.0f / 50);
    ResetGameState();
    jl::Prefs::SetString("Traffic", "High");
    jl::CommandLine::Set({.autopilot = true});
    ASSERT_TRUE(run.LoadScene("Drive"));
    run.Step(1);
    jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    const Autopilot* pilot = nullptr;
    for (jl::GameObject* o : jl::World::Current().objects())
        if (!pilot) pilot = o->GetComponent<Autopilot>();
    ASSERT_TRUE(pilot && pilot->enabled());

    // `last` is where the car stood when it last counted as moved, not its place a second ago.
    // Slow creeping therefore adds up: at 0.3 m a second the car passes the 1 m mark on the fourth
    // sample and its count starts over.
    struct Watch {
        jl::Vec3 last;
        float still = 0;
    };
    std::map<int, Watch> cars;
    float longestStill = 0, farthestOff = 0, travelled = 0;
    int worstCar = 0;
    jl::Vec3 playerLast = player->transform().position();
    const int seconds = SoakSeconds();
    for (int second = 1; second <= seconds; ++second) {
        // 50 steps of 1/50 s make one simulated second, so `still` counts seconds.
        run.Step(50);
        const jl::Vec3 p = player->transform().position();
        travelled += jl::Distance(p, playerLast);
        playerLast = p;
        // The first five seconds are left out, so the distance at the start is not held against
        // the autopilot.
        if (second > 5) farthestOff = std::max(farthestOff, FlatDistanceToRoute(p, pilot->route));
        // Rebuilt every second from the cars present now, so those that are gone drop out and new
        // ones start at zero.
        std::map<int, Watch> now;
        for (jl::GameObject* o : jl::GameObject::FindGameObjectsWithTag("Car")) {
            const CarAIController* d = o->GetComponent<CarAIController>();
            if (!d) continue;
            const jl::Vec3 q = o->transform().position();
            Watch w{q, 0};
            if (auto it = cars.find(o->GetInstanceID()); it != cars.end()) {
                w.still = it->second.still;
                const bool moved = jl::Distance(q, it->second.last) > 1.0f;
                // The condition is (moved or waiting) as a whole. A red light clears the count but
                // leaves `last` alone, so a car held there starts from zero once the light lets it
                // go.
                w.still = moved || WaitingAtRed(o->transform(), 90) ? 0 : w.still + 1;
                w.last = moved ? q : it->second.last;
            }
            if (w.still > longestStill) {
                longestStill = w.still;
                worstCar = o->GetInstanceID();
            }
            now[o->GetInstanceID()] = w;
        }
        cars.swap(now);
    }
    // The command line is global, so the autopilot flag is cleared before later tests run.
    jl::CommandLine::Clear();
    // On a failure, what each long-standing car sees ahead of it.
    if (longestStill >= 60)
        for (jl::GameObject* o : jl::GameObject::FindGameObjectsWithTag("Car")) {
            auto it = cars.find(o->GetInstanceID());
            const CarAIController* d = o->GetComponent<CarAIController>();
            // Only cars still standing at the end of the run are described; the worst car may have
            // moved on or gone by then.
            if (it == cars.end() || it->second.still < 30 || !d) continue;
            const jl::Vec3 q = o->transform().position();
            std::printf("car %d still %.0f s at (%.1f, %.1f) stopping %d", o->GetInstanceID(),
                        it->second.still, q.x, q.z, d->tempStop);
            jl::RaycastHit hit;
            if (jl::Physics::Raycast(d->fwdVector, o->transform().forward(), hit, 10,
                                     jl::kAllLayers, true, d->rigbody)) {
                const jl::GameObject& seen =
                    hit.rigidbody ? hit.rigidbody->gameObject() : hit.collider->gameObject();
                std::printf(", sees %s %d (%s) %.1f m ahead", seen.name().c_str(),
                            seen.GetInstanceID(), seen.tag().c_str(), hit.distance);
            }
            std::printf("\n");
        }
    std::printf("soak: %d s, autopilot travelled %.0f m, at most %.1f m off its route; longest "
                "standstill of a car away from a red light %.0f s (car %d); %zu cars at the end\n",
                seconds, travelled, farthestOff, longestStill, worstCar, cars.size());
    EXPECT_LT(farthestOff, 4.5f);
    // An average of 4 m/s, or 2400 m in the default 600 s, so an autopilot that stays on its route
    // by standing still fails.
    EXPECT_GT(travelled, seconds * 4.0f);
    EXPECT_LT(longestStill, 60);
}
