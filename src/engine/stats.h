// Figures printed by --stats: frame-time percentiles, active objects per tag, enabled
// components per type, one figure per line.
#pragma once

#include <ostream>
#include <vector>

namespace jl {

class World;

void PrintStats(std::ostream& out, std::vector<float> frameMilliseconds, const World& world);
float Percentile(std::vector<float> sortedOrNot, float p);  // p in 0…100, nearest rank

}  // namespace jl
