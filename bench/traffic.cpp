// Traffic costs, side by side in one run:
//  (a) a town of 300 traffic cars driving (3 rays each) on one core: the game logic per car per
//      frame (drivers and wheels: the per-frame and physics-step callbacks) and the whole frame
//      with physics;
//  (b) spawning and recycling a traffic car through the pools against instantiating and
//      destroying the same template, with the heap allocations of each once warm (counted by a
//      replaced global operator new, and by malloc for what the physics library allocates);
//  (c) building the lane grid of a 1,000-point, 4-lane road.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "allocation_count.h"
#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "pooling/object_pool.h"
#include "traffic/car_ai_controller.h"
#include "traffic/traffic_manager.h"

namespace {
std::atomic<long> g_mallocs{0};
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
    ++g_mallocs;
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) {
    ++g_mallocs;
    return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) {
    ++g_mallocs;
    return __libc_realloc(p, n);
}
}


namespace {

using Clock = std::chrono::steady_clock;

// Time stamps of the phases around the game's callbacks: the first system of the frame order
// runs right after the world's FixedUpdate and Update, the last one ends each physics step.
struct Stamps {
    bool on = false;
    Clock::time_point stepStart, updateStart;
    double logicSeconds = 0;
};
Stamps g_stamps;

class FirstSystem : public jl::EngineSystem {
public:
    void Run(jl::Phase p) override {
        if (g_stamps.on && p == jl::Phase::Update)
            g_stamps.logicSeconds += Seconds(g_stamps.updateStart);
    }
    void RunStep(jl::StepPhase p) override {
        if (g_stamps.on && p == jl::StepPhase::FixedUpdate)
            g_stamps.logicSeconds += Seconds(g_stamps.stepStart);
    }
    static double Seconds(Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }
};

class LastSystem : public jl::EngineSystem {
public:
    void RunStep(jl::StepPhase p) override {
        if (p == jl::StepPhase::Triggers) g_stamps.stepStart = Clock::now();
    }
};

const jl::SystemRegistration g_first(jl::SystemSlot::First, [](const jl::EngineOptions&) {
    return std::make_unique<FirstSystem>();
});
const jl::SystemRegistration g_last(jl::SystemSlot::Last, [](const jl::EngineOptions&) {
    return std::make_unique<LastSystem>();
});

void Observe(jl::Engine& engine) {
    engine.SetPhaseObserver([](jl::Phase p) {
        if (p == jl::Phase::PhysicsSteps) g_stamps.stepStart = Clock::now();
        if (p == jl::Phase::Update) g_stamps.updateStart = Clock::now();
    });
}

std::string Pools(int perLabel, int preAllocate) {
    std::string pools;
    for (int i = 1; i <= 15; ++i)
        pools += std::string(i > 1 ? "," : "") + R"({"label": "Car)" + std::to_string(i) +
                 R"(", "MaxItems": )" + std::to_string(perLabel) + R"(, "PreAllocateCount": )" +
                 std::to_string(preAllocate) + R"(, "Prefab": "traffic/Car)" + std::to_string(i) +
                 R"("})";
    return R"({"name": "Pools", "components": [{"type": "RecyclerManager", "Pools": [)" + pools +
           "]}]}";
}

// A closed 4-lane road on a circle of 300 m around a parked player, with its spawner off.
std::string RingRoad(int points, float radius) {
    std::string markers, refs, pts;
    for (int k = 0; k < points; ++k) {
        const float a = 2 * jl::kPi * k / points;
        const std::string p = "[" + std::to_string(radius * std::cos(a)) + ", 0, " +
                              std::to_string(radius * std::sin(a)) + "]";
        markers += std::string(k ? "," : "") + R"({"id": "p)" + std::to_string(k) +
                   R"(", "position": )" + p + "}";
        refs += std::string(k ? "," : "") + "\"#p" + std::to_string(k) + "\"";
        pts += std::string(k ? "," : "") + p;
    }
    return R"({"name": "Ring", "components": [{"type": "TrafficManager", "enabled": false,
        "numberOfWays": 4, "lineSpacing": 3, "loopPath": true, "pathPoint": [)" +
           pts + R"(], "pathPointTransform": [)" + refs + R"(]}], "children": [)" + markers + "]}";
}

std::vector<jl::GameObject*> Build(const std::vector<std::string>& objects) {
    std::string text = "{\"objects\": [";
    for (size_t i = 0; i < objects.size(); ++i) text += (i ? "," : "") + objects[i];
    text += "]}";
    std::vector<jl::GameObject*> roots;
    jl::World& world = jl::World::Current();
    if (!jl::BuildFromText(world, text, "bench", roots)) return {};
    for (jl::GameObject* o : roots) world.Activate(*o);
    return roots;
}

// (a) 300 cars: 75 points × 4 lanes, one car on every lane point, every label in turn.
void BM_Town300Cars(benchmark::State& state) {
    jl::SetLogConsoleEnabled(false);
    jl::HeadlessRunner run(1.0f / 60.0f);
    Observe(run.engine());
    auto roots = Build({R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]})",
                        R"({"name": "Player", "tag": "Player", "position": [0, 1, 0],
                            "components": [{"type": "BoxCollider", "size": [2, 2, 4]}]})",
                        Pools(20, 0), RingRoad(75, 300)});
    auto* ring = roots.back()->GetComponent<TrafficManager>();
    int cars = 0;
    for (int w = 0; w < 4; ++w)
        for (int j = 1; j <= 75; ++j) {
            ring->PoolLabels = {"Car" + std::to_string(cars % 15 + 1)};
            cars += ring->SpawnCar(w, j) != nullptr;
        }
    run.StepSeconds(5);  // under way
    int driving = 0;
    for (jl::GameObject* o : jl::GameObject::FindGameObjectsWithTag("Car"))
        driving += o->GetComponent<CarAIController>() != nullptr;
    g_stamps = {};
    g_stamps.on = true;
    long frames = 0;
    for (auto _ : state) {
        run.Step(1);
        ++frames;
    }
    g_stamps.on = false;
    double speed = 0;
    int stopped = 0, count = 0;
    for (jl::GameObject* o : jl::GameObject::FindGameObjectsWithTag("Car"))
        if (const CarAIController* d = o->GetComponent<CarAIController>()) {
            speed += jl::Magnitude(d->rigbody->velocity());
            stopped += d->tempStop;
            ++count;
        }
    state.counters["mean_speed"] = count ? speed / count : 0;
    state.counters["stopped"] = stopped;
    state.counters["cars"] = driving;
    state.counters["logic_us_per_car_frame"] = g_stamps.logicSeconds * 1e6 / frames / driving;
    state.counters["logic_ms_per_frame"] = g_stamps.logicSeconds * 1e3 / frames;
}
BENCHMARK(BM_Town300Cars)->Unit(benchmark::kMillisecond)->MinTime(5);

// (b) One traffic car taken from its pool and given back, against one instantiated from the same
// template and destroyed. Each cycle puts the car out for one physics step (so its body is built
// and stepped) and then takes it away for one; the reported time is that of the game's calls
// alone (spawn and recycle, or instantiate, destroy and the end-of-frame sweep that frees it),
// the counters also give the whole cycle with its two frames.
struct Churn {
    jl::HeadlessRunner run{jl::Time::fixedDeltaTime()};  // one physics step a frame
    jl::Prefab* prefab = nullptr;
    explicit Churn(bool physics) {
        jl::SetLogConsoleEnabled(false);
        const std::string path = physics ? "traffic/Car1" : "bench/Car1Shell";
        if (!physics) ShellTemplate(path);
        Build({R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]})",
               R"({"name": "Pools", "components": [{"type": "RecyclerManager", "Pools": [
                   {"label": "Car1", "MaxItems": 4, "PreAllocateCount": 4, "Prefab": ")" +
                   path + R"("}]}]})"});
        prefab = jl::Assets::Load<jl::Prefab>(path);
        run.Step(6);  // pre-allocation done
    }
    // Car1 without its physics parts: what the pools and the object model cost on their own.
    static void ShellTemplate(const std::string& path) {
        jl::Json doc;
        jl::ReadJsonFile("traffic/Car1.json", doc);
        auto strip = [](auto& self, jl::Json& o) -> void {
            jl::Json kept = jl::Json::array();
            for (jl::Json& c : o["components"])
                if (c["type"] != "Rigidbody" && c["type"] != "BoxCollider" &&
                    c["type"] != "WheelCollider" && c["type"] != "CarDrive" &&
                    c["type"] != "CarWheels")
                    kept.push_back(c);
            o["components"] = kept;
            if (o.contains("children"))
                for (jl::Json& child : o["children"]) self(self, child);
        };
        strip(strip, doc["object"]);
        std::vector<jl::GameObject*> roots;
        jl::BuildFromJson(jl::World::Templates(), jl::Json{{"objects", {doc["object"]}}}, path,
                          roots);
        jl::Assets::Add<jl::Prefab>(path, std::make_unique<jl::Prefab>(roots.at(0)));
    }
};

template <bool kPooled>
void ChurnCycles(benchmark::State& state, bool physics) {
    Churn c(physics);
    jl::World& world = jl::World::Current();
    double callSeconds = 0, cycleSeconds = 0;
    long callNews = 0, callMallocs = 0;
    auto cycle = [&] {
        const auto t0 = Clock::now();
        const long n0 = bench::Allocations(), m0 = g_mallocs;
        jl::GameObject* car = kPooled
                                  ? KORA::RecyclerManager::Spawn("Car1", {3, 0, 40}, jl::kIdentity)
                                  : jl::Instantiate(*c.prefab, {3, 0, 40}, jl::kIdentity);
        callNews += bench::Allocations() - n0;
        callMallocs += g_mallocs - m0;
        const auto t1 = Clock::now();
        c.run.Step();
        const auto t2 = Clock::now();
        const long n1 = bench::Allocations(), m1 = g_mallocs;
        if (kPooled) {
            KORA::ObjectPoolingExtentions::Recycle(car);
        } else {
            jl::Destroy(car);
            world.SweepDestroyed();
        }
        callNews += bench::Allocations() - n1;
        callMallocs += g_mallocs - m1;
        const auto t3 = Clock::now();
        c.run.Step();
        const auto t4 = Clock::now();
        callSeconds += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
        cycleSeconds += std::chrono::duration<double>(t4 - t0).count();
    };
    for (int i = 0; i < 200; ++i) cycle();  // warm
    callSeconds = cycleSeconds = 0;
    callNews = callMallocs = 0;
    long cycles = 0;
    for (auto _ : state) {
        const double before = callSeconds;
        cycle();
        state.SetIterationTime(callSeconds - before);
        ++cycles;
    }
    state.counters["news_per_cycle"] = static_cast<double>(callNews) / cycles;
    state.counters["mallocs_per_cycle"] = static_cast<double>(callMallocs) / cycles;
    state.counters["cycle_us_with_frames"] = cycleSeconds * 1e6 / cycles;
}
void BM_PoolSpawnRecycle(benchmark::State& s) {
    ChurnCycles<true>(s, true);
}
void BM_InstantiateDestroy(benchmark::State& s) {
    ChurnCycles<false>(s, true);
}
void BM_PoolSpawnRecycleNoPhysics(benchmark::State& s) {
    ChurnCycles<true>(s, false);
}
void BM_InstantiateDestroyNoPhysics(benchmark::State& s) {
    ChurnCycles<false>(s, false);
}
BENCHMARK(BM_PoolSpawnRecycle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstantiateDestroy)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolSpawnRecycleNoPhysics)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstantiateDestroyNoPhysics)->UseManualTime()->Unit(benchmark::kMicrosecond);

// (c) The lane grid of a winding 1,000-point road with four lanes.
void BM_LaneGrid1000Points4Lanes(benchmark::State& state) {
    jl::SetLogConsoleEnabled(false);
    jl::HeadlessRunner run;
    std::string markers, refs, pts;
    for (int k = 0; k < 1000; ++k) {
        const std::string p = "[" + std::to_string(20 * std::sin(k * 0.05f)) + ", 0, " +
                              std::to_string(10.0f * k) + "]";
        markers += std::string(k ? "," : "") + R"({"id": "p)" + std::to_string(k) +
                   R"(", "position": )" + p + "}";
        refs += std::string(k ? "," : "") + "\"#p" + std::to_string(k) + "\"";
        pts += std::string(k ? "," : "") + p;
    }
    auto roots = Build({R"({"name": "Road", "components": [{"type": "WalkPath", "numberOfWays": 4,
        "pathPoint": [)" +
                        pts + R"(], "pathPointTransform": [)" + refs + R"(]}], "children": [)" +
                        markers + "]}"});
    auto* road = roots[0]->GetComponent<WalkPath>();
    for (auto _ : state) {
        road->DrawCurved(false);
        benchmark::DoNotOptimize(road->points(3, 500));
    }
    state.counters["columns"] = road->points.columns();
}
BENCHMARK(BM_LaneGrid1000Points4Lanes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
