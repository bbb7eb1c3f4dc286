// The benchmark mode's figures (jalan --benchmark): frame times, heap allocations, draw calls and
// the time per engine phase of the measured frames, printed as a Markdown table a player can
// paste into a bug report.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/stats.h"

namespace jl {

class BenchmarkFigures {
public:
    // Starts the profiling zones (and so the measured part of the run).
    BenchmarkFigures();
    ~BenchmarkFigures();
    BenchmarkFigures(const BenchmarkFigures&) = delete;
    BenchmarkFigures& operator=(const BenchmarkFigures&) = delete;

    // One measured frame: its time, its allocations, and what the renderer drew in it.
    void AddFrame(float milliseconds, uint64_t allocations);
    // `setup` names the run ("headless" or the window's size) in the table's title.
    void Print(std::ostream& out, const std::string& setup) const;

private:
    FrameTimeHistogram m_ms;
    AllocationHistogram m_allocations;
    int64_t m_drawCalls = 0, m_triangles = 0;
    int m_maxDrawCalls = 0;
    // Summed per pass: shadow map, main camera, other cameras, interface.
    int64_t m_passCalls[4] = {};
    int m_maxMainCalls = 0;
};

}  // namespace jl
