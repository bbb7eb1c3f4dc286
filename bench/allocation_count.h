// The heap allocations a benchmark makes: the game's own counter (engine/heap.h, the replaced
// global operator new every program of the game links), read on the benchmark's thread.
#pragma once

#include "engine/heap.h"

namespace bench {
inline long Allocations() { return static_cast<long>(jl::HeapAllocations()); }
}  // namespace bench
