// The engine's own cost per frame for 10,000 objects with a per-frame component, and the heap
// allocations of a steady-state frame (counted by a replaced global operator new); the engine's
// dispatch of the per-frame callbacks beside a plain loop over the same components.
#include <benchmark/benchmark.h>

#include "allocation_count.h"
#include "engine/engine.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/time.h"

namespace {

class Spinner : public jl::Component {
    JL_COMPONENT(Spinner, jl::Component)
    float angle = 0;
    float speed = 90;
    void Update() override { angle += speed * jl::Time::deltaTime(); }
};
void Spinner::Reflect(jl::TypeBuilder<Spinner>& b) { b.Field("speed", &Spinner::speed); }
JL_REGISTER(Spinner)

void BM_Frame10kComponents(benchmark::State& state) {
    jl::SetLogConsoleEnabled(false);
    jl::HeadlessRunner run(1.0f / 60.0f);
    for (int i = 0; i < 10000; ++i) jl::GameObject::Create("o")->AddComponent<Spinner>();
    run.Step(3);  // starts done, lists warm
    const long before = bench::Allocations();
    long frames = 0;
    for (auto _ : state) {
        run.Step(1);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / frames);
}
BENCHMARK(BM_Frame10kComponents)->Unit(benchmark::kMillisecond);

// Dispatch, side by side: the engine's Update phase over 10,000 spinners against a loop that
// calls each one's Update directly, on the same objects in the same order.
struct Spinners {
    jl::HeadlessRunner run{1.0f / 60.0f};
    std::vector<Spinner*> list;
    Spinners() {
        jl::SetLogConsoleEnabled(false);
        for (int i = 0; i < 10000; ++i)
            list.push_back(jl::GameObject::Create("o")->AddComponent<Spinner>());
        run.Step(3);
    }
};

void BM_Dispatch10kEngine(benchmark::State& state) {
    Spinners s;
    jl::World& world = s.run.world();
    for (auto _ : state) world.RunUpdate();
    benchmark::DoNotOptimize(s.list.back()->angle);
}
BENCHMARK(BM_Dispatch10kEngine)->Unit(benchmark::kMicrosecond);

void BM_Dispatch10kDirectLoop(benchmark::State& state) {
    Spinners s;
    for (auto _ : state)
        for (Spinner* sp : s.list) sp->Spinner::Update();
    benchmark::DoNotOptimize(s.list.back()->angle);
}
BENCHMARK(BM_Dispatch10kDirectLoop)->Unit(benchmark::kMicrosecond);

void BM_Frame10kObjectsNoUpdate(benchmark::State& state) {
    jl::HeadlessRunner run(1.0f / 60.0f);
    for (int i = 0; i < 10000; ++i) jl::GameObject::Create("o");
    run.Step(3);
    for (auto _ : state) run.Step(1);
}
BENCHMARK(BM_Frame10kObjectsNoUpdate)->Unit(benchmark::kMillisecond);

// Finding the player by tag among a town's worth of objects, as cameras and drivers do each frame.
void BM_FindWithTag4000Objects(benchmark::State& state) {
    jl::HeadlessRunner run(1.0f / 60.0f);
    for (int i = 0; i < 4000; ++i) jl::GameObject::Create("o");
    jl::GameObject::Create("player")->SetTag("Player");
    run.Step(1);
    for (auto _ : state) benchmark::DoNotOptimize(jl::GameObject::FindWithTag("Player"));
}
BENCHMARK(BM_FindWithTag4000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
