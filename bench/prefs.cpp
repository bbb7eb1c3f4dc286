// Settings store costs: the per-frame reads of game systems and the per-frame Save().
#include "platform/prefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "allocation_count.h"
#include "platform/log.h"

namespace {

// The process id keeps two runs at the same time on separate files; within one process each call
// gives the same path, so the benchmarks here reuse one name.
std::string StorePath() {
    return (std::filesystem::temp_directory_path() /
            ("jalan_bench_prefs_" + std::to_string(getpid()) + ".db"))
        .string();
}

void RemoveStore(const std::string& path) {
    // The empty suffix is the database itself, the other two SQLite's write-ahead log and
    // shared-memory files. Removing a file that does not exist is no error, so this also works
    // before the first open.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// A store shaped like a player's: 200 keys of the three types.
void OpenFilledStore(const std::string& path) {
    RemoveStore(path);
    jl::Prefs::Open(path);
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        // The remainder picks the type: 0 gives the int Car0, 1 the float CamberFL1, 2 the string
        // Gambar2, so 67, 67 and 66 keys.
        if (i % 3 == 0) jl::Prefs::SetInt("Car" + n, 3);
        if (i % 3 == 1) jl::Prefs::SetFloat("CamberFL" + n, 0.5f);
        if (i % 3 == 2) jl::Prefs::SetString("Gambar" + n, "/sdcard/DCIM/livery" + n + ".png");
    }
    jl::Prefs::SetInt("Currency", 10000);
    jl::Prefs::Save();
}

void BM_GetInt(benchmark::State& state) {
    const std::string path = StorePath();
    // One thread fills the store for all; the library holds every thread at the start of the loop
    // until the others arrive, and again at its end, so no read overlaps the opening or closing.
    if (state.thread_index() == 0) OpenFilledStore(path);
    const std::string key = "Currency";
    for (auto _ : state) benchmark::DoNotOptimize(jl::Prefs::GetInt(key));
    if (state.thread_index() == 0) {
        jl::Prefs::Close();
        RemoveStore(path);
    }
}
// Threads(2): the main thread reading while the advert thread reads too.
BENCHMARK(BM_GetInt)->Threads(1)->Threads(2);

void BM_SaveOneChangedKey(benchmark::State& state) {
    const std::string path = StorePath();
    OpenFilledStore(path);
    int value = 0;
    for (auto _ : state) {
        // Counting up makes the value differ from the one saved before, so each Save() has a
        // change to store.
        jl::Prefs::SetInt("Currency", ++value);
        jl::Prefs::Save();
    }
    jl::Prefs::Close();
    RemoveStore(path);
}
BENCHMARK(BM_SaveOneChangedKey);

void BM_SaveUnchanged(benchmark::State& state) {
    const std::string path = StorePath();
    OpenFilledStore(path);
    // Read after the store is filled, so that the setup's allocations stay out of the average per
    // Save().
    const long before = bench::Allocations();
    for (auto _ : state) jl::Prefs::Save();
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(bench::Allocations() - before),
                                                       benchmark::Counter::kAvgIterations);
    jl::Prefs::Close();
    RemoveStore(path);
}
BENCHMARK(BM_SaveUnchanged);

}  // namespace


BENCHMARK_MAIN();
