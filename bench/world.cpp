// World life at town scale on one core: 200 pedestrians walking looped sidewalk paths (follower,
// walker and animation state machine each) and 50 grazing animals, stepped as whole frames.
// Reports the frame's cost per walker ("per_walker", goal: 2 µs or less).
#include "engine/world.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "world/waypoint.h"

namespace {

// Also the divisor of per_walker in both benchmarks, so a changed count stays correctly averaged.
constexpr int kWalkers = 200;
constexpr int kAnimals = 50;

// Ten square blocks of sidewalk, 40 m a side, with a waypoint every 10 m.
std::vector<WaypointsHolder*> Paths() {
    std::vector<WaypointsHolder*> paths;
    for (int p = 0; p < 10; ++p) {
        auto* holder =
            jl::GameObject::Create("Path" + std::to_string(p))->AddComponent<WaypointsHolder>();
        // Five blocks to a row, 60 m apart, which leaves 20 m between the 40 m blocks: path 7
        // starts at (120, 0, 60).
        const jl::Vec3 origin(float(p % 5) * 60, 0, float(p / 5) * 60);
        const jl::Vec3 corners[] = {{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) {
                // The modulo joins the last corner back to the first. k stops at 3, so a side
                // yields its points at 0, 10, 20 and 30 m and the next side adds the corner
                // itself: 16 waypoints, none doubled.
                const jl::Vec3 a = corners[c], b = corners[(c + 1) % 4];
                holder->CreateWaypoint(origin + a + (b - a) * (k / 4.0f), "wp");
            }
        paths.push_back(holder);
    }
    return paths;
}

jl::GameObject* Spawn(const char* templ, jl::Vec3 at) {
    const auto* prefab = jl::Assets::Load<jl::Prefab>(templ);
    // Null tells the caller that the template did not load; the walker loop ends the benchmark on
    // it, the animal loop ignores it.
    if (!prefab) return nullptr;
    jl::GameObject* o = jl::Instantiate(*prefab, at, jl::kIdentity);
    return o;
}

void BM_WalkersAndAnimals(benchmark::State& state) {
    jl::SetLogConsoleEnabled(false);
    jl::HeadlessRunner run(1.0f / 60.0f, jl::EngineOptions{.audio = false});
    const std::vector<WaypointsHolder*> paths = Paths();
    const char* looks[] = {"world/pedestrian_1", "world/pedestrian_2", "world/pedestrian_3",
                           "world/pedestrian_4"};
    for (int i = 0; i < kWalkers; ++i) {
        WaypointsHolder* path = paths[i % paths.size()];
        // i % 10 picks the path and i / 10 the waypoint: walker 37 starts on path 7 at waypoint 3.
        // From i = 160 the waypoints repeat, so walker 165 starts where walker 5 did.
        const jl::Vec3 start = path->waypoints[(i / 10) % 16]->transform().position();
        jl::GameObject* o = Spawn(looks[i % 4], start);
        if (!o) {
            state.SkipWithError("walker templates are missing");
            return;
        }
        auto* mover = o->GetComponent<WaypointMover>();
        mover->waypointsHolder = path;
        // With ten paths, i and its path number are both odd or both even, so walkers sharing a
        // path all get the same direction.
        mover->direction = i % 2 ? 1 : -1;
    }
    const char* animals[] = {"world/cow", "world/goat", "world/chicken", "world/cow_brown"};
    for (int i = 0; i < kAnimals; ++i)
        Spawn(animals[i % 4], jl::Vec3(400 + float(i % 10) * 4, 0, float(i / 10) * 4));
    run.Step(120);  // everyone started and walking
    for (auto _ : state) run.Step();
    // The inverted rate is time / (200 × iterations): a 400 µs frame gives 2 µs. The animals'
    // share of the frame is included.
    state.counters["per_walker"] = benchmark::Counter(
        kWalkers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkersAndAnimals)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The followers alone (no figures, no animation), to show what the path logic costs.
void BM_FollowersOnly(benchmark::State& state) {
    jl::SetLogConsoleEnabled(false);
    jl::HeadlessRunner run(1.0f / 60.0f, jl::EngineOptions{.audio = false});
    const std::vector<WaypointsHolder*> paths = Paths();
    // Same spread over paths and waypoints as in the benchmark above.
    for (int i = 0; i < kWalkers; ++i) {
        WaypointsHolder* path = paths[i % paths.size()];
        jl::GameObject* o = jl::GameObject::Create("Walker");
        o->transform().SetPosition(path->waypoints[(i / 10) % 16]->transform().position());
        auto* mover = o->AddComponent<WaypointMover>();
        mover->waypointsHolder = path;
        mover->followingType = WaypointMover::FollowType::Facing;
        mover->loopingType = WaypointMover::LoopType::Cycled;
        mover->StartFromNearestWaypoint = true;
        mover->movementSpeed = 1.4f;
    }
    // Two simulated seconds, kept out of the timing.
    run.Step(120);
    for (auto _ : state) run.Step();
    state.counters["per_walker"] = benchmark::Counter(
        kWalkers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FollowersOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
