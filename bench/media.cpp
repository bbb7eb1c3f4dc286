// Media costs: the memory a streamed song takes while it plays (a one-minute and a sixty-minute
// MP3, made at build time), and what taking a screenshot costs the frame it is taken in.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/screen.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/screenshot_saver.h"
#include "platform/ui.h"

namespace {

using namespace jl;

double ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Opens the song, plays ten seconds at its start, middle and end through the real mixer (dummy
// driver) and reports how much the process grew: the song's decoded audio must not pile up.
void StreamSong(benchmark::State& state, const std::string& file) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    HeadlessRunner run(1.0f / 60);
    const double before = ResidentMiB();
    double grown = 0, seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<AudioClip> clip = AudioClip::Stream(file);
        if (!clip) {
            state.SkipWithError(("cannot open " + file).c_str());
            return;
        }
        seconds = clip->length();
        auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
        source->clip = clip.get();
        source->Play();
        for (const float at : {0.0f, 0.5f, 0.99f}) {
            source->SetTime(at * clip->length());
            run.StepSeconds(10);
        }
        benchmark::DoNotOptimize(source->time());
        grown = std::max(grown, ResidentMiB() - before);
        Destroy(&source->gameObject());
        run.Step();
    }
    state.counters["song_minutes"] = seconds / 60;
    state.counters["grown_MiB"] = grown;
    if (grown > 16) state.SkipWithError("streaming grew the process by more than 16 MiB");
}

void StreamOneMinute(benchmark::State& state) {
    StreamSong(state, JALAN_TEST_SONGS "/long/one_minute.mp3");
}
void StreamSixtyMinutes(benchmark::State& state) {
    StreamSong(state, JALAN_TEST_SONGS "/long/sixty_minutes.mp3");
}
BENCHMARK(StreamOneMinute)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StreamSixtyMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a screenshot adds, on the main thread, to the frames it touches at 1280×720: the frame
// it is taken in (the copy queued behind the drawing) and the frame that reads the copy back and
// hands it over (listeners, hand-over to the worker, which encodes and writes the JPEG while
// later frames run). Each iteration times a plain frame and the two frames of a screenshot in
// the main thread's CPU time; its time is the larger of the two additions. As in
// bench/render.cpp every frame then waits for the GPU; the wall-clock figures include what the
// GPU does for the copy (on llvmpipe, the CPU rasteriser, that work runs on its own threads).
void ScreenshotFrame(benchmark::State& state) {
    const auto album = std::filesystem::temp_directory_path() / "jalan_bench_pictures";
    setenv("XDG_PICTURES_DIR", album.c_str(), 1);
    EngineOptions o;
    o.window = true;
    o.offscreen = true;
    o.vsync = false;
    o.audio = false;
    Engine engine(o);
    if (!ScreenInfo().glContext) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // A lit field of boxes under a HUD of a few hundred elements.
    const auto box = Mesh::Box();
    Material paint;
    GameObject* cam = GameObject::Create("cam");
    cam->transform().SetPosition({0, 12, -30});
    cam->transform().LookAt({0, 0, 20});
    cam->AddComponent<Camera>();
    GameObject::Create("sun")->AddComponent<Light>()->lightType = LightType::Directional;
    for (int i = 0; i < 400; ++i) {
        GameObject* b = GameObject::Create("box");
        b->transform().SetPosition({(i % 20 - 9.5f) * 2.5f, 0.5f, (i / 20) * 2.5f});
        b->AddComponent<MeshFilter>()->mesh = box.get();
        b->AddComponent<MeshRenderer>()->SetSharedMaterial(&paint);
    }
    GameObject* hud = GameObject::Create("hud");
    hud->AddComponent<Canvas>();
    for (int i = 0; i < 200; ++i) {
        GameObject* e = GameObject::Create("button", &hud->transform());
        auto* r = e->AddComponent<RectTransform>();
        r->anchoredPosition = {(i % 20 - 10) * 60.0f, (i / 20 - 5) * 60.0f};
        r->sizeDelta = {50, 50};
        e->AddComponent<Image>()->color = {0.2f, 0.3f, 0.4f, 0.8f};
    }
    int taken = 0;
    const int id = ScreenshotSaver::Subscribe(
        {[&](const std::shared_ptr<Texture>& t) { taken += t != nullptr; }, {}, {}});
    struct Times {
        double cpu = 0, wall = 0;  // seconds
        Times& operator+=(const Times& o) {
            cpu += o.cpu;
            wall += o.wall;
            return *this;
        }
    };
    auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    using Clock = std::chrono::steady_clock;
    auto frame = [&] {
        const auto w0 = Clock::now();
        const double c0 = cpuNow();
        engine.Frame(1.0f / 60);
        const double c1 = cpuNow();
        glFinish();
        return Times{c1 - c0, std::chrono::duration<double>(Clock::now() - w0).count()};
    };
    for (int i = 0; i < 5; ++i) frame();  // uploads
    Times plain, asked, handed;
    for (auto _ : state) {
        const Times a = frame();
        ScreenshotSaver::SaveScreenshot("KORA", "KORA STUDIO", "jpeg");
        const Times b = frame();
        const Times c = frame();
        plain += a;
        asked += b;
        handed += c;
        state.SetIterationTime(std::max({0.0, b.cpu - a.cpu, c.cpu - a.cpu}));
        ScreenshotSaver::WaitIdle();  // the worker's encoding stays out of the next frames
    }
    ScreenshotSaver::Unsubscribe(id);
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_cpu_ms"] = 1000 * plain.cpu / n;
    state.counters["taking_cpu_ms"] = 1000 * asked.cpu / n;
    state.counters["handing_cpu_ms"] = 1000 * handed.cpu / n;
    state.counters["plain_wall_ms"] = 1000 * plain.wall / n;
    state.counters["taking_wall_ms"] = 1000 * asked.wall / n;
    state.counters["handing_wall_ms"] = 1000 * handed.wall / n;
    std::filesystem::remove_all(album);
    if (taken != state.iterations()) state.SkipWithError("a screenshot was not handed over");
    if (std::max(asked.cpu, handed.cpu) - plain.cpu > 0.005 * n)
        state.SkipWithError("a screenshot adds over 5 ms to a frame on the main thread");
}
BENCHMARK(ScreenshotFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
