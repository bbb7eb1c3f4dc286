/*
 * Collects the figures of a benchmark run and prints them as a table. Profiling is on for as long
 * as the object lives. Each AddFrame call feeds one frame into histograms, running sums and
 * maxima, and Print derives percentiles from the first and per-frame means from the second.
 */
#include "app/benchmark.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/heap.h"
#include "platform/profile.h"
#include "platform/render.h"

namespace jl {

BenchmarkFigures::BenchmarkFigures() { profile::SetEnabled(true); }

BenchmarkFigures::~BenchmarkFigures() { profile::SetEnabled(false); }

// Call it once per frame, after drawing: it reads the latest render statistics itself, so a second
// call before the next draw would count the same frame twice.
void BenchmarkFigures::AddFrame(float ms, uint64_t allocations) {
    m_ms.Add(ms);
    m_allocations.Add(allocations);
    const RenderStats drawn = LastRenderStats();
    m_drawCalls += drawn.drawCalls;
    m_triangles += drawn.triangles;
    m_maxDrawCalls = std::max(m_maxDrawCalls, drawn.drawCalls);
    // This order is shared with m_passCalls and with Print, which reads index 1 as the main
    // camera.
    const int passes[4] = {drawn.shadowDrawCalls, drawn.mainDrawCalls, drawn.cameraDrawCalls,
                           drawn.uiDrawCalls};
    for (int i = 0; i < 4; ++i) m_passCalls[i] += passes[i];
    m_maxMainCalls = std::max(m_maxMainCalls, drawn.mainDrawCalls);
}

void BenchmarkFigures::Print(std::ostream& out, const std::string& setup) const {
    // At least 1, so a run without frames prints means of 0 instead of dividing by zero.
    const auto frames = static_cast<double>(std::max<uint64_t>(m_ms.count(), 1));
    out << fmt::format("jalan benchmark: {}, {} frames\n\n", setup, m_ms.count());
    out << "| figure | value |\n|---|---|\n";
    out << fmt::format("| frame ms P50 / P90 / P99 | {:.2f} / {:.2f} / {:.2f} |\n",
                       m_ms.Percentile(50), m_ms.Percentile(90), m_ms.Percentile(99));
    // Without heap counting the row says so, as zeros would read like a measured result.
    if (HeapCounting())
        out << fmt::format("| allocations per frame P50 / P99 / max | {} / {} / {} |\n",
                           m_allocations.Percentile(50), m_allocations.Percentile(99),
                           m_allocations.max());
    else
        out << "| allocations per frame P50 / P99 / max | not counted in this build |\n";
    out << fmt::format("| draw calls per frame mean / max | {:.0f} / {} |\n",
                       static_cast<double>(m_drawCalls) / frames, m_maxDrawCalls);
    out << fmt::format("| draw calls in view (main camera) mean / max | {:.0f} / {} |\n",
                       static_cast<double>(m_passCalls[1]) / frames, m_maxMainCalls);
    out << fmt::format(
        "| draw calls mean: shadow / main / mirror and minimap / interface | {:.0f} / {:.0f} / "
        "{:.0f} / {:.0f} |\n",
        static_cast<double>(m_passCalls[0]) / frames, static_cast<double>(m_passCalls[1]) / frames,
        static_cast<double>(m_passCalls[2]) / frames, static_cast<double>(m_passCalls[3]) / frames);
    out << fmt::format("| triangles per frame mean | {:.0f} |\n",
                       static_cast<double>(m_triangles) / frames);
    const auto totals = profile::Totals();
    // Totals are seconds summed over the run, so 0.6 s across 300 frames prints as 2.000 ms.
    for (int z = 0; z < profile::kZones; ++z)
        out << fmt::format("| {} ms per frame | {:.3f} |\n",
                           profile::ZoneName(static_cast<profile::Zone>(z)),
                           totals[static_cast<size_t>(z)] * 1000.0 / frames);
}

}  // namespace jl
