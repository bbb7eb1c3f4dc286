// The interface renderer on a HUD-like queue at 1280×720 in an offscreen context (Mesa's
// llvmpipe draws on the CPU): 60 buttons, each a panel, a picture of its own and a label, over
// a translucent bar, drawn the plain way (a draw per quad or line) and in batches. The frame
// waits for the GPU, so the figure is what the picture costs, not only the calls.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/screen.h"
#include "gl/gpu.h"
#include "gl/ui_renderer.h"

namespace {

using namespace jl;

constexpr int kWidth = 1280, kHeight = 720, kButtons = 60;

std::vector<Draw2D::Item> Hud(const std::vector<std::unique_ptr<Texture>>& icons) {
    std::vector<Draw2D::Item> items;
    QuadDraw bar;
    bar.rect = {0, kHeight - 200, kWidth, 200};
    bar.color = {0, 0, 0, 0.4f};
    items.push_back({false, bar, {}});
    for (int i = 0; i < kButtons; ++i) {
        const float x = static_cast<float>(i % 15) * 84 + 12;
        const float y = static_cast<float>(i / 15) * 48 + kHeight - 196;
        QuadDraw panel;
        panel.rect = {x, y, 80, 44};
        panel.color = {0.2f, 0.3f, 0.5f, 0.8f};
        items.push_back({false, panel, {}});
        QuadDraw icon;
        icon.rect = {x + 4, y + 4, 36, 36};
        icon.texture = icons[static_cast<size_t>(i)].get();
        items.push_back({false, icon, {}});
        TextDraw label;
        label.rect = {x + 40, y, 40, 44};
        label.text = std::to_string(i * 7);
        label.size = 16;
        items.push_back({true, {}, label});
    }
    return items;
}

void HudQueue(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EngineOptions o;
    o.window = true;
    o.audio = false;
    o.width = kWidth;
    o.height = kHeight;
    o.vsync = false;
    Engine engine(o);
    if (!ScreenInfo().glContext) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<std::unique_ptr<Texture>> icons;
    for (int i = 0; i < kButtons; ++i)
        icons.push_back(Texture::Solid({0.01f * static_cast<float>(i), 0.8f, 0.4f, 1}, 32, 32));
    const std::vector<Draw2D::Item> items = Hud(icons);
    gl::GpuCache gpu;
    gl::UiRenderer ui(gpu);
    ui.SetPlain(state.range(0) == 0);
    ui.Draw(items, kWidth, kHeight);  // uploads
    glFinish();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        ui.Draw(items, kWidth, kHeight);
        glFinish();
    }
    state.counters["calls"] = ui.drawCalls();
    state.SetLabel(state.range(0) == 0 ? "plain" : "batched");
}
BENCHMARK(HudQueue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
