// The gallery picker filling its grid from a Pictures folder of ten photos (seven good ones of
// about 2,500 × 1,900 pixels, two corrupt, one 20,000 pixels wide), drawn at 1280×720 in an
// offscreen context. The thumbnails are decoded on the picker's own thread, so no frame waits
// for a picture: worst_frame_ms is the longest frame from the one after opening until the last
// thumbnail is on screen (the goal is 50 ms at most), open_frame_ms the frame that first shows
// the window (its texts are laid out and drawn then, folder or not), fill_ms how long the grid
// took to fill. The *_cpu_ms figures are the main thread's own work in the worst frame (the wall
// time adds Mesa's rendering threads, which a busy machine starves). GalleryEmpty gives the same
// window's frames on an empty folder: what the machine gives a frame at the moment.
#include "platform/gallery.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "../tests/support/picture_folder.h"
#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/screen.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace {

using namespace jl;
using Clock = std::chrono::steady_clock;

const char* kScene = R"({"objects": [
    {"name": "Camera", "components": [{"type": "Camera", "clearFlags": "SolidColor"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "window", "name": "Window", "active": false, "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
         "children": [
            {"name": "Grid", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "pivot": [0, 0], "anchoredPosition": [140, 120], "sizeDelta": [1000, 480]},
                {"type": "GalleryPicker", "window": "#window", "message": "#message"}]},
            {"id": "message", "name": "Message", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "pivot": [0, 0], "anchoredPosition": [140, 40], "sizeDelta": [1000, 60]},
                {"type": "Text", "raycastTarget": false}]}]}]}]})";

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ThreadCpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// An offscreen engine with the gallery's window, its font loaded (the menu has drawn text
// before the gallery opens).
class GalleryWindow {
public:
    GalleryWindow() : m_engine(Options()) {
        if (!ScreenInfo().glContext) return;
        std::vector<GameObject*> roots;
        if (!BuildFromText(m_engine.world(), kScene, "gallery bench", roots)) return;
        for (GameObject* r : roots) m_engine.world().Activate(*r);
        Transform& window = *GameObject::Find("Canvas")->transform().Find("Window");
        picker = window.Find("Grid")->gameObject().GetComponent<GalleryPicker>();
        window.gameObject().SetActive(true);
        window.Find("Message")->gameObject().GetComponent<Text>()->text = "Warming up 0123456789";
        for (int i = 0; i < 3; ++i) m_engine.Frame(1.0f / 60);
        window.gameObject().SetActive(false);
        m_engine.Frame(1.0f / 60);
    }
    struct Cost {
        double wall = 0;  // the frame drawn to its end, milliseconds
        double cpu = 0;   // of that, the main thread's own work
    };
    Cost Frame() {
        const Clock::time_point begin = Clock::now();
        const double cpu = ThreadCpuMs();
        m_engine.Frame(1.0f / 60);
        glFinish();
        return {Ms(Clock::now() - begin), ThreadCpuMs() - cpu};
    }
    GalleryPicker* picker = nullptr;  // null without a GL context

private:
    static EngineOptions Options() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        EngineOptions o;
        o.window = true;
        o.audio = false;
        o.vsync = false;
        return o;
    }
    Engine m_engine;
};

void GalleryFill(benchmark::State& state) {
    SetLogConsoleEnabled(false);  // the refused pictures log a line each time
    const test::PictureFolder folder = test::MakePictureFolder(
        std::filesystem::temp_directory_path().string() + "/jalan_bench_gallery", 2500);
    GalleryWindow gallery;
    GalleryPicker* picker = gallery.picker;
    if (!picker) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GalleryWindow::Cost worst, open;
    double fill = 0;
    int frames = 0, thumbnails = 0;
    for (auto _ : state) {
        const Clock::time_point opened = Clock::now();
        picker->Open([](GalleryPicture&) {}, folder.path);
        for (int frame = 0; frame == 0 || picker->busy(); ++frame, ++frames) {
            const GalleryWindow::Cost c = gallery.Frame();
            GalleryWindow::Cost& kept = frame == 0 ? open : worst;
            kept = {std::max(kept.wall, c.wall), std::max(kept.cpu, c.cpu)};
        }
        fill = Ms(Clock::now() - opened);
        thumbnails = picker->thumbnails();
        picker->Close();
        gallery.Frame();
    }
    state.counters["worst_frame_ms"] = worst.wall;
    state.counters["worst_cpu_ms"] = worst.cpu;
    state.counters["open_frame_ms"] = open.wall;
    state.counters["open_cpu_ms"] = open.cpu;
    state.counters["fill_ms"] = fill;
    state.counters["frames"] = frames / double(state.iterations());
    state.counters["thumbnails"] = thumbnails;
}

void GalleryEmpty(benchmark::State& state) {
    const std::string empty = std::filesystem::temp_directory_path().string() + "/jalan_bench_none";
    std::filesystem::create_directories(empty);
    GalleryWindow gallery;
    if (!gallery.picker) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    gallery.picker->Open([](GalleryPicture&) {}, empty);
    const double open = gallery.Frame().wall;
    double worst = 0;
    for (auto _ : state) worst = std::max(worst, gallery.Frame().wall);
    state.counters["worst_frame_ms"] = worst;
    state.counters["open_frame_ms"] = open;
}

BENCHMARK(GalleryFill)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GalleryEmpty)->Iterations(80)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
