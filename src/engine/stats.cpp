#include "engine/stats.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/world.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/render.h"

#include <cstdio>

namespace jl {

float Percentile(std::vector<float> v, float p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0f * v.size()));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Str(const std::string& s) { Bytes(s.data(), s.size() + 1); }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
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

void PrintStats(std::ostream& out, std::vector<float> ms, const World& world) {
    out << "frames " << ms.size() << "\n";
    out << "frame_ms_p50 " << Percentile(ms, 50) << "\n";
    out << "frame_ms_p90 " << Percentile(ms, 90) << "\n";
    out << "frame_ms_p99 " << Percentile(ms, 99) << "\n";
    const RenderStats drawn = LastRenderStats();
    out << "draw_calls " << drawn.drawCalls << "\n";
    out << "triangles " << drawn.triangles << "\n";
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
