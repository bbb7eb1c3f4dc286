// The driving scene (the town, its traffic and the player's car) at 1280×720 on the software
// renderer (SDL_VIDEODRIVER=offscreen; Mesa's llvmpipe draws on the CPU), at each "Graphic"
// level: frame time, and the draw calls and triangles of a frame (counters draw_calls,
// triangles), with the calls of each pass (calls_shadow, calls_main: in view, calls_cameras:
// mirror and minimap). The last cases draw High with merged scenery keeping one mesh per
// material (batched:2), and with static batching and instancing switched off (batched:0), to
// show what they save side by side. The chase camera looks along the road from the spawn point
// after the traffic has had a few seconds to fill in.
//
//   build/release/bench_town
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/engine.h"
#include "engine/scene_loader.h"
#include "engine/screen.h"
#include "gl/batching.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/time.h"

namespace {

using namespace jl;

void Town(benchmark::State& state) {
    static const char* const kLevels[] = {"Low", "Medium", "High"};
    const int level = static_cast<int>(state.range(0));
    const int64_t batching = state.range(1);  // 0 nothing merged, 1 all, 2 not by colour
    const bool batched = batching != 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EngineOptions o;
    o.window = true;
    o.audio = false;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.openPrefs = false;
    Engine engine(o);
    if (!ScreenInfo().glContext) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Prefs::SetString("Graphic", kLevels[level]);
    Prefs::SetString("Traffic", "High");
    Prefs::SetString("GameType", "FreePractice");
    backend::Batching() = {batched, batched, batching == 1};
    if (!engine.scenes().LoadNow("Drive")) {
        state.SkipWithError("the Drive scene did not load");
        return;
    }
    for (int i = 0; i < 240; ++i) engine.Frame(1.0f / 60);  // spawning, uploads, settling
    RenderStats drawn;
    for (auto _ : state) {
        engine.Frame(1.0f / 60);
        glFinish();
        drawn = LastRenderStats();
    }
    static const char* const kBatching[] = {", nothing merged", "", ", one mesh per material"};
    state.SetLabel(std::string(kLevels[level]) + kBatching[batching]);
    state.counters["draw_calls"] = drawn.drawCalls;
    state.counters["calls_shadow"] = drawn.shadowDrawCalls;
    state.counters["calls_main"] = drawn.mainDrawCalls;
    state.counters["calls_cameras"] = drawn.cameraDrawCalls;
    state.counters["triangles"] = static_cast<double>(drawn.triangles);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    backend::Batching() = {};
    Prefs::DeleteAll();
}

BENCHMARK(Town)
    ->ArgNames({"graphic", "batched"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
