// The whole headless frame of the driving scene (the town, the player's car parked at its spawn
// point, the traffic of every road) with 100 to 500 traffic cars and 200 walkers, far-traffic
// level of detail off and on side by side: frame time P50 and P90 (CPU time of the frame's
// thread), time per car, allocations per frame, and where a mean frame goes by engine phase.
// The car count is set by the pools' caps; the row with 0 cars is the town and its walkers
// alone, and us_per_added_car is what each car adds to it. The walkers are the scene's own, copied
// until there are 200. Measure on one core:
//
//   taskset -c 3 build/release/bench_traffic_scale
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "allocation_count.h"
#include "engine/engine.h"
#include "engine/scene_loader.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/profile.h"
#include "pooling/object_pool.h"
#include "traffic/car_ai_controller.h"
#include "traffic/traffic_manager.h"
#include "world/walkers.h"

namespace {

// The frame's time on the benchmark's own thread: on a shared machine, time other programs take
// from its core does not count.
double ThreadMilliseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}
constexpr float kFrame = 1.0f / 60;
constexpr int kWalkers = 200;

// The live components of one type in the scene.
template <class T>
std::vector<T*> All() {
    std::vector<T*> found;
    for (const jl::GameObject* o : jl::World::Current().objects())
        if (T* c = o->destroyed() || !o->activeInHierarchy() ? nullptr : o->GetComponent<T>())
            found.push_back(c);
    return found;
}

// Shares `cars` out over the traffic pools that every road draws from (a road picks a pool at
// random for each car: a pool that only some roads use would run dry first); the other traffic
// pools get none.
void CapTraffic(int cars) {
    std::vector<std::string> shared;
    for (const TrafficManager* road : All<TrafficManager>()) {
        if (shared.empty()) shared = road->PoolLabels;
        std::erase_if(shared, [&](const std::string& l) {
            return std::ranges::find(road->PoolLabels, l) == road->PoolLabels.end();
        });
    }
    int given = 0;
    for (KORA::RecyclerManager* m : All<KORA::RecyclerManager>())
        for (KORA::RecycleBin& bin : m->Pools) {
            const bool traffic = bin.label.starts_with("Car");
            const bool used = std::ranges::find(shared, bin.label) != shared.end();
            if (!traffic) continue;
            bin.MaxItems = used ? static_cast<int>((cars + given++) / shared.size()) : 0;
            // Made during the warm-up, as a pool of that size would be: the measured frames
            // then show steady traffic, not the pools growing on demand.
            bin.PreAllocateCount = bin.MaxItems;
        }
}

// Every road's traffic, not only that of the "Traffic" setting: one group alone has too few lane
// points near the player for 500 cars.
void AllTrafficGroups() {
    for (jl::GameObject* o : jl::World::Current().objects())
        if (o->name() == "TrafficLow" || o->name() == "TrafficMedium" || o->name() == "TrafficHigh")
            o->SetActive(true);
    // Passes every 2 s instead of 6: the roads round the parked player fill up to 500 cars.
    for (TrafficManager* road : All<TrafficManager>()) road->spawnPeriod = 2;
}

// Copies the scene's walkers, each beside its original on the same path, until there are n.
int FillWalkers(int n) {
    std::vector<AnimatedWalker*> walkers = All<AnimatedWalker>();
    const size_t originals = walkers.size();
    for (size_t i = 0; originals && walkers.size() < static_cast<size_t>(n); ++i) {
        const jl::GameObject& o = walkers[i % originals]->gameObject();
        jl::Instantiate(o, o.transform().position(), o.transform().rotation(),
                        o.transform().parent());
        walkers.push_back(walkers[i % originals]);
    }
    return static_cast<int>(walkers.size());
}

// The frames measured, and only those: `valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*MeasuredFrame*'` counts their instructions, a figure that does not move
// with the load of a shared machine.
[[gnu::noinline]] void MeasuredFrame(jl::Engine& engine) {
    engine.Frame(kFrame);
}

void DriveScene(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    const bool lod = state.range(1) != 0;
    jl::SetLogConsoleEnabled(false);
    jl::EngineOptions o;
    o.audio = false;
    o.headlessPicture = false;  // as `jalan --headless` without a capture
    jl::Engine engine(o);
    jl::Prefs::SetString("Traffic", "High");
    jl::Prefs::SetString("GameType", "FreePractice");
    CarAIController::farTraffic = lod;
    if (!engine.scenes().LoadNow("Drive")) {
        state.SkipWithError("the Drive scene did not load");
        return;
    }
    AllTrafficGroups();
    CapTraffic(cars);
    engine.Frame(kFrame);
    const int walkers = FillWalkers(kWalkers);
    for (int i = 0; i < 1200; ++i) engine.Frame(kFrame);  // the pools fill, the traffic settles

    std::vector<double> ms;
    std::vector<long> allocations;
    ms.reserve(static_cast<size_t>(state.max_iterations));  // no growth inside a measured frame
    allocations.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const long a0 = bench::Allocations();
        const double t0 = ThreadMilliseconds();
        MeasuredFrame(engine);
        ms.push_back(ThreadMilliseconds() - t0);
        allocations.push_back(bench::Allocations() - a0);
    }
    // Then where a mean frame goes, by engine phase, in frames of their own: the zones' clocks
    // are not in the times above.
    constexpr int kZoneFrames = 300;
    jl::profile::SetEnabled(true);
    for (int i = 0; i < kZoneFrames; ++i) engine.Frame(kFrame);
    const std::array<double, jl::profile::kZones> zones = jl::profile::Totals();
    jl::profile::SetEnabled(false);
    std::ranges::sort(ms);
    std::ranges::sort(allocations);
    const std::vector<CarAIController*> driving = All<CarAIController>();
    const auto far = std::ranges::count_if(driving, [](auto* c) { return c->far(); });
    const double p50 = ms[ms.size() / 2];
    static double townAlone[2] = {0, 0};  // the 0-car rows run first
    if (cars == 0) townAlone[lod] = p50;
    state.SetLabel(lod ? "far traffic simplified" : "every car simulated");
    state.counters["cars"] = static_cast<double>(driving.size());
    state.counters["far"] = static_cast<double>(far);
    state.counters["walkers"] = walkers;
    state.counters["frame_ms_p50"] = p50;
    state.counters["frame_ms_p90"] = ms[ms.size() * 9 / 10];
    state.counters["us_per_car_p50"] =
        driving.empty() ? 0 : p50 * 1e3 / static_cast<double>(driving.size());
    state.counters["us_per_added_car"] =
        driving.empty() ? 0 : (p50 - townAlone[lod]) * 1e3 / static_cast<double>(driving.size());
    state.counters["allocs_p50"] = static_cast<double>(allocations[allocations.size() / 2]);
    state.counters["allocs_p99"] = static_cast<double>(allocations[allocations.size() * 99 / 100]);
    state.counters["allocs_max"] = static_cast<double>(allocations.back());
    for (int z = 0; z < jl::profile::kZones; ++z)
        state.counters[std::string(jl::profile::ZoneName(static_cast<jl::profile::Zone>(z))) +
                       "_ms"] = zones[z] * 1e3 / kZoneFrames;
    CarAIController::farTraffic = true;
    jl::Prefs::DeleteAll();
}

BENCHMARK(DriveScene)
    ->ArgNames({"cars", "lod"})
    ->ArgsProduct({{0, 100, 200, 300, 400, 500}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
