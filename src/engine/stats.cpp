#include "engine/stats.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/world.h"
#include "platform/reflect.h"

namespace jl {

float Percentile(std::vector<float> v, float p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0f * v.size()));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

void PrintStats(std::ostream& out, std::vector<float> ms, const World& world) {
    out << "frames " << ms.size() << "\n";
    out << "frame_ms_p50 " << Percentile(ms, 50) << "\n";
    out << "frame_ms_p90 " << Percentile(ms, 90) << "\n";
    out << "frame_ms_p99 " << Percentile(ms, 99) << "\n";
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
}

}  // namespace jl
