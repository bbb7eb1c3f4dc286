/*
 * Gathers frame times and allocation counts into fixed-size histograms and answers nearest-rank
 * percentiles from them. PrintStats writes those, the last render figures and a census of the
 * world's active objects as text, and ends with a hash that condenses the world's state and the
 * stored settings, so that two runs can be compared by one line.
 */
#include "engine/stats.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/heap.h"
#include "engine/world.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/render.h"

#include <cstdio>

namespace jl {

namespace {

constexpr double kLowestMs = 1e-3;
const double kLogStep = std::log(1.01);

}  // namespace

void FrameTimeHistogram::Add(float ms) {
    if (!(ms >= 0)) return;  // NaN
    // Buckets grow by a factor of 1.01 from kLowestMs: 10 ms gives ln(10000) / ln(1.01) = 925.6,
    // so bucket 925. Times at or below kLowestMs go to bucket 0, which also keeps log away from
    // zero.
    const double buckets = ms > kLowestMs ? std::log(ms / kLowestMs) / kLogStep : 0;
    // The limit is applied before the cast, since converting a double too large for size_t is
    // undefined; longer times share the last bucket.
    const auto b = static_cast<size_t>(std::min<double>(buckets, kBuckets - 1));
    ++m_buckets[b];
    m_min = m_count ? std::min(m_min, ms) : ms;
    m_max = m_count ? std::max(m_max, ms) : ms;
    ++m_count;
    m_sum += ms;
}

float FrameTimeHistogram::Percentile(float p) const {
    if (m_count == 0) return 0;
    // The rank counts from 1: p = 99 over 250 times gives ceil(247.5) = 248, and p = 0 is raised
    // to 1. The early return on no times keeps the clamp's bounds in order.
    const auto rank = std::clamp<uint64_t>(
        static_cast<uint64_t>(std::ceil(p / 100.0 * static_cast<double>(m_count))), 1, m_count);
    if (rank == 1) return m_min;  // the ends are kept exactly
    if (rank == m_count) return m_max;
    uint64_t seen = 0;
    // Add raises one bucket and m_count together, so the running sum reaches the rank before the
    // array ends.
    size_t b = 0;
    while (seen + m_buckets[b] < rank) seen += m_buckets[b++];
    // The geometric middle of the bucket: 925 gives 0.001 * exp(925.5 * ln 1.01), about 9.987 ms
    // for a time of 10 ms.
    const double middle = kLowestMs * std::exp((static_cast<double>(b) + 0.5) * kLogStep);
    return std::clamp(static_cast<float>(middle), m_min, m_max);
}

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // The terminating zero is hashed too, so "ab" followed by "c" differs from "a" followed by
    // "bc".
    void Str(const std::string& s) { Bytes(s.data(), s.size() + 1); }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    // Hashes the nearest whole number of units, so 1.2344 with a unit of 0.001 counts as 1234 and
    // smaller differences mostly vanish.
    void Round(float v, float unit) { Int(static_cast<int64_t>(std::llround(v / unit))); }
};

}  // namespace

uint64_t StateHash(const World& world) {
    Fnv f;
    for (const GameObject* o : world.objects()) {
        if (!o->activeInHierarchy()) continue;
        f.Str(o->name());
        const Vec3 p = o->transform().position();
        Quat q = o->transform().rotation();
        if (q.w < 0) q = -q;  // q and -q are one rotation
        for (float v : {p.x, p.y, p.z}) f.Round(v, 1e-3f);
        for (float v : {q.x, q.y, q.z, q.w}) f.Round(v, 1e-4f);
    }
    for (const PrefEntry& e : Prefs::List()) {
        f.Str(e.key);
        if (const int* i = std::get_if<int>(&e.value)) f.Int(*i);
        if (const float* x = std::get_if<float>(&e.value)) f.Round(*x, 1e-6f);
        if (const std::string* s = std::get_if<std::string>(&e.value)) f.Str(*s);
    }
    return f.h;
}

void AllocationHistogram::Add(uint64_t allocations) {
    // Counts of 1023 and more share the top bucket.
    ++m_buckets[static_cast<size_t>(std::min<uint64_t>(allocations, kExact - 1))];
    ++m_count;
    m_max = std::max(m_max, allocations);
}

uint64_t AllocationHistogram::Percentile(float p) const {
    if (m_count == 0) return 0;
    const auto rank = std::clamp<uint64_t>(
        static_cast<uint64_t>(std::ceil(p / 100.0 * static_cast<double>(m_count))), 1, m_count);
    uint64_t seen = 0;
    for (int i = 0; i < kExact; ++i) {
        seen += m_buckets[static_cast<size_t>(i)];
        // Below the top bucket the index is the exact count; the top one mixes different counts,
        // so the largest seen stands for it.
        if (seen >= rank) return i == kExact - 1 ? m_max : static_cast<uint64_t>(i);
    }
    return m_max;
}

void PrintStats(std::ostream& out, const FrameTimeHistogram& ms,
                const AllocationHistogram& allocations, const World& world) {
    out << "frames " << ms.count() << "\n";
    out << "frame_ms_p50 " << ms.Percentile(50) << "\n";
    out << "frame_ms_p90 " << ms.Percentile(90) << "\n";
    out << "frame_ms_p99 " << ms.Percentile(99) << "\n";
    out << "frame_ms_max " << ms.max() << "\n";
    if (HeapCounting()) {
        out << "allocations_per_frame_p50 " << allocations.Percentile(50) << "\n";
        out << "allocations_per_frame_p99 " << allocations.Percentile(99) << "\n";
        out << "allocations_per_frame_max " << allocations.max() << "\n";
    }
    const RenderStats drawn = LastRenderStats();
    out << "draw_calls " << drawn.drawCalls << "\n";
    out << "draw_calls_shadow " << drawn.shadowDrawCalls << "\n";
    out << "draw_calls_main " << drawn.mainDrawCalls << "\n";
    out << "draw_calls_cameras " << drawn.cameraDrawCalls << "\n";
    out << "draw_calls_ui " << drawn.uiDrawCalls << "\n";
    out << "triangles " << drawn.triangles << "\n";
    // Ordered maps keep the lines sorted by name, so the output of two runs can be compared line
    // by line.
    std::map<std::string, int> tags;
    std::map<std::string, int> types;
    for (const GameObject* o : world.objects()) {
        if (!o->activeInHierarchy()) continue;
        ++tags[o->tag()];
        for (const auto& c : o->components())
            if (c->enabled()) ++types[c->type().name];
    }
    for (const auto& [tag, n] : tags) out << "objects_tag " << tag << " " << n << "\n";
    for (const auto& [type, n] : types) out << "components " << type << " " << n << "\n";
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(StateHash(world)));
    out << "state_hash " << hash << "\n";
}

}  // namespace jl
