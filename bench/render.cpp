// Frame time of the GL renderer: 2,000 lit boxes, a ground plane and a sun at 1280×720 in an
// offscreen context (SDL_VIDEODRIVER=offscreen; Mesa's llvmpipe draws on the CPU). The frame
// waits for the GPU, so the figure is what the picture costs, not only the draw calls.
#include "platform/render.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/engine.h"
#include "engine/screen.h"
#include "platform/time.h"

namespace {

using namespace jl;

void Render2000Lit(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EngineOptions o;
    o.window = state.range(1) != 0;
    o.audio = false;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    Engine engine(o);
    if (o.window && !ScreenInfo().glContext) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Application::SetQualityLevel(2);
    const auto box = Mesh::Box();
    const auto plane = Mesh::Plane({400, 400});
    Material ground, paint[4];
    ground.color = {0.5f, 0.55f, 0.5f, 1};
    const Color colours[4] = {
        {0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.6f, 0.9f, 1}, {0.9f, 0.8f, 0.2f, 1}, {0.3f, 0.8f, 0.3f, 1}};
    for (int i = 0; i < 4; ++i) paint[i].color = colours[i];

    GameObject* cam = GameObject::Create("cam");
    cam->transform().SetPosition({0, 25, -45});
    cam->transform().LookAt({0, 0, 30});
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    Light* light = sun->AddComponent<Light>();
    light->lightType = LightType::Directional;
    light->shadows = state.range(0) != 0;
    GameObject* g = GameObject::Create("ground");
    g->AddComponent<MeshFilter>()->mesh = plane.get();
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(&ground);
    for (int i = 0; i < 2000; ++i) {  // a 50 × 40 field in front of the camera
        GameObject* b = GameObject::Create("box");
        b->transform().SetPosition({(i % 50 - 24.5f) * 2.2f, 0.5f, (i / 50) * 2.2f});
        b->transform().SetEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
        b->AddComponent<MeshFilter>()->mesh = box.get();
        b->AddComponent<MeshRenderer>()->SetSharedMaterial(&paint[i % 4]);
    }
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);  // uploads
    for (auto _ : state) {
        engine.Frame(1.0f / 60);
        if (o.window) glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(Render2000Lit)
    ->ArgNames({"shadows", "window"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})  // headless: the engine frame with culling and hooks only
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
