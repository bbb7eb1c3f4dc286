// Heap allocations, counted by the program's replaced global operator new: per thread, so a
// frame's figure is the main thread's own and the audio or advert threads never blur it.
// Benchmarks and --stats read it; a steady frame of the game allocates nothing.
#pragma once

#include <cstdint>

namespace jl {

// Allocations made by the calling thread so far (operator new, new[] and their variants).
uint64_t HeapAllocations();
// False in builds whose sanitizer owns operator new: the count then stays 0.
bool HeapCounting();

}  // namespace jl
