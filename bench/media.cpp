// Media costs: the memory a streamed song takes while it plays (a one-minute and a sixty-minute
// MP3, made at build time), and what taking a screenshot costs the frame it is taken in.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "platform/audio.h"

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

}  // namespace

BENCHMARK_MAIN();
