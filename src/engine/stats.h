// Figures printed by --stats: frame-time and heap-allocation percentiles, the last frame's draw
// calls and triangles, active objects per tag, enabled components per type, one figure per line.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>

namespace jl {

class World;

// Frame times of a run in memory that does not grow with its length: counts in logarithmic
// buckets 1 % wide from 1 microsecond to 1000 seconds. A percentile is the middle of the bucket
// holding its rank (within half a per cent of the exact value), kept inside the times seen; the
// lowest and the highest are exact.
class FrameTimeHistogram {
public:
    void Add(float milliseconds);
    uint64_t count() const { return m_count; }
    float Percentile(float p) const;  // p in 0…100, nearest rank; 0 without times
    float max() const { return m_max; }
    float mean() const { return m_count ? static_cast<float>(m_sum / m_count) : 0.0f; }

    static constexpr int kBuckets = 2084;  // ln(1e9) / ln(1.01), rounded up

private:
    std::array<uint32_t, kBuckets> m_buckets{};
    uint64_t m_count = 0;
    double m_sum = 0;
    float m_min = 0, m_max = 0;
};

// Heap allocations per frame (engine/heap.h) in memory that does not grow: exact counts up to
// kExact - 1 a frame, larger ones in the top bucket; the largest is kept exactly.
class AllocationHistogram {
public:
    void Add(uint64_t allocations);
    uint64_t count() const { return m_count; }
    uint64_t Percentile(float p) const;  // p in 0…100, nearest rank; 0 without frames
    uint64_t max() const { return m_max; }

    static constexpr int kExact = 1024;

private:
    std::array<uint32_t, kExact> m_buckets{};
    uint64_t m_count = 0;
    uint64_t m_max = 0;
};

// Frames before this many are the warm-up (the scene filling its pools and caches): the
// allocation figures leave them out.
inline constexpr int kWarmUpFrames = 120;

void PrintStats(std::ostream& out, const FrameTimeHistogram& frameTimes,
                const AllocationHistogram& allocations, const World& world);
// A hash of the simulation's state: names, positions and rotations (rounded) of all active
// objects in creation order, plus the settings store's content. Two runs that agree print the
// same value.
uint64_t StateHash(const World& world);

}  // namespace jl
