// Figures printed by --stats: frame-time percentiles, the last frame's draw calls and
// triangles, active objects per tag, enabled components per type, one figure per line.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace jl {

class World;

void PrintStats(std::ostream& out, std::vector<float> frameMilliseconds, const World& world);
// A hash of the simulation's state: names, positions and rotations (rounded) of all active
// objects in creation order, plus the settings store's content. Two runs that agree print the
// same value.
uint64_t StateHash(const World& world);

float Percentile(std::vector<float> sortedOrNot, float p);  // p in 0…100, nearest rank

}  // namespace jl
