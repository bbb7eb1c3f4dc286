// Physics cost of a driving scene: the player's vehicle and 100 traffic cars with wheel colliders
// driving on a flat town ground among 400 static buildings (time per physics step on one core;
// goal 1.5 ms), and the 300 ray casts per frame that the traffic drivers' sensing asks for.
// Then the wheels' rays of one step on the real town's roads, ground and bridges, 100 and 500
// cars: through Bullet's world ray test (Plain), among one gather of the world per car with
// each mesh's tree walked per ray (Gathered, the step's way before the triangle cache) and as
// the step casts them now (Cached).
#include "platform/physics.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

#include "bullet/physics_world.h"
#include "engine/engine.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/vehicle.h"

using namespace jl;

namespace {

constexpr int kTrafficCars = 100;

struct Town {
    HeadlessRunner run{1 / 60.0f};
    GameObject* player = nullptr;
    std::vector<GameObject*> cars;
    PhysicsWorld* physics = nullptr;

    Town() {
        Time::SetFixedDeltaTime(1 / 60.0f);
        GameObject* ground = GameObject::Create("Ground");
        auto* box = ground->AddComponent<BoxCollider>();
        box->size = Vec3(4000, 1, 4000);
        box->center = Vec3(0, -0.5f, 0);
        // A town's worth of static buildings beside the lanes.
        for (int i = 0; i < 400; ++i) {
            GameObject* house = GameObject::Create("House");
            house->transform().SetPosition(Vec3(i % 2 ? -60.0f : 100.0f, 4, -600 + 3.0f * i));
            house->AddComponent<BoxCollider>()->size = Vec3(10, 8, 2.5f);
        }
        const auto* car = Assets::Load<Prefab>("test/physics/car");
        const auto* traffic = Assets::Load<Prefab>("test/physics/traffic_car");
        player = Instantiate(*car, Vec3(-40, 0.2f, -500), kIdentity);
        // Ten lanes of ten cars, as a busy ring road holds them.
        for (int i = 0; i < kTrafficCars; ++i)
            cars.push_back(Instantiate(
                *traffic, Vec3(4.0f * (i % 10), 0.2f, -550 + 12.0f * (i / 10)), kIdentity));
        physics = Engine::Current().System<PhysicsWorld>();
        run.StepSeconds(1);  // settle on the springs
        player->GetComponent<VehicleController>()->throttleInput = 0.4f;
        for (GameObject* c : cars) c->GetComponent<CarDrive>()->Move(1, 0, 0, 0);
    }

    void PhysicsStep() {
        physics->RunStep(StepPhase::Simulate);
        physics->RunStep(StepPhase::Triggers);
    }
};

void BM_PlayerAnd100TrafficCarsPerStep(benchmark::State& state) {
    SetLogConsoleEnabled(false);
    auto town = std::make_unique<Town>();
    for (auto _ : state) town->PhysicsStep();
    state.counters["cars_moving"] = [&] {
        int n = 0;
        for (GameObject* c : town->cars) n += c->GetComponent<CarDrive>()->speed() > 5;
        return static_cast<double>(n);
    }();
}
BENCHMARK(BM_PlayerAnd100TrafficCarsPerStep)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_300TrafficRaycastsPerFrame(benchmark::State& state) {
    SetLogConsoleEnabled(false);
    auto town = std::make_unique<Town>();
    for (int i = 0; i < 60; ++i) town->PhysicsStep();
    int hits = 0;
    for (auto _ : state) {
        // Each car's three 10 m sensing rays: centre, left and right.
        for (GameObject* c : town->cars) {
            const Transform& t = c->transform();
            const Vec3 f = t.forward();
            const Vec3 o = t.position() + f * 2.2f + Vec3(0, 1, 0);
            RaycastHit hit;
            for (const Vec3 side : {Vec3(0), t.right(), -t.right()})
                hits += Physics::Raycast(o + side, f, hit, 10, kAllLayers);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits_per_frame"] = static_cast<double>(hits) / state.iterations();
}
BENCHMARK(BM_300TrafficRaycastsPerFrame)->Unit(benchmark::kMicrosecond);

// The town's static world, loaded from its scene files, with cars driving on its asphalt.
struct TownRoads {
    HeadlessRunner run{1 / 60.0f};
    PhysicsWorld* physics = nullptr;
    std::vector<Rigidbody*> cars;

    explicit TownRoads(int count) {
        Time::SetFixedDeltaTime(1 / 60.0f);
        if (!run.LoadScene("drive/town/index")) return;
        physics = Engine::Current().System<PhysicsWorld>();
        physics->Sync();
        std::vector<Vec3> asphalt;  // points on the roads, 9 m apart
        for (float x = -1600; x <= 1600; x += 9)
            for (float z = -1600; z <= 1600; z += 9) {
                RaycastHit hit;
                if (Physics::Raycast(Vec3(x, 60, z), -kUp, hit, 120, kAllLayers) &&
                    std::string_view(hit.collider->gameObject().name()).starts_with("road asphalt"))
                    asphalt.push_back(hit.point + Vec3(0, 0.2f, 0));
            }
        const auto* car = Assets::Load<Prefab>("test/physics/traffic_car");
        for (int i = 0; i < count && !asphalt.empty(); ++i) {
            const Vec3 at = asphalt[i * asphalt.size() / count];
            cars.push_back(Instantiate(*car, at, kIdentity)->GetComponent<Rigidbody>());
        }
        run.StepSeconds(1);  // settle on the springs, then drive
        for (Rigidbody* c : cars) c->GetComponent<CarDrive>()->Move(1, 0, 0, 0);
        run.StepSeconds(0.5f);
    }

    int WheelRays(WheelRays::Path path) {
        static std::vector<WheelRaySpan> spans;
        static std::vector<WheelGround> grounds;
        int hits = 0;
        for (Rigidbody* c : cars) {
            Rigidbody::Impl& body = *c->impl();
            spans.clear();
            for (const WheelCollider::Impl* w : body.wheels)
                spans.push_back(WheelRayOf(*body.body, *w->self));
            grounds.resize(spans.size());
            physics->FindWheelGround(body, spans.data(), static_cast<int>(spans.size()),
                                     grounds.data(), path);
            for (const WheelGround& g : grounds) hits += g.collider != nullptr;
        }
        return hits;
    }
};

// One step's wheel rays per iteration, the cars moving on by one step between iterations (as
// many for each path, so that all see the same steps).
void WheelRaysPerStep(benchmark::State& state, WheelRays::Path path) {
    SetLogConsoleEnabled(false);
    auto town = std::make_unique<TownRoads>(static_cast<int>(state.range(0)));
    if (!town->physics) {
        state.SkipWithError("the town's scene did not load");
        return;
    }
    int hits = 0;
    for (auto _ : state) {
        hits += town->WheelRays(path);
        state.PauseTiming();
        town->physics->RunStep(StepPhase::Simulate);
        state.ResumeTiming();
    }
    state.counters["cars"] = static_cast<double>(town->cars.size());
    state.counters["grounded_per_step"] = static_cast<double>(hits) / state.iterations();
}

void BM_WheelRays_Plain(benchmark::State& state) {
    WheelRaysPerStep(state, WheelRays::Path::World);
}
void BM_WheelRays_Gathered(benchmark::State& state) {
    WheelRaysPerStep(state, WheelRays::Path::Gathered);
}
void BM_WheelRays_Cached(benchmark::State& state) {
    WheelRaysPerStep(state, WheelRays::Path::Cached);
}
BENCHMARK(BM_WheelRays_Plain)->Arg(100)->Arg(500)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WheelRays_Gathered)
    ->Arg(100)
    ->Arg(500)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WheelRays_Cached)->Arg(100)->Arg(500)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
