// Heap allocations, counted by the program's replaced global operator new: per thread, so a
// frame's figure is the main thread's own and the audio or advert threads never blur it.
// Benchmarks and --stats read it; a steady frame of the game allocates nothing.
#pragma once

#include <cstdint>

// Builds under AddressSanitizer leave operator new and every block of memory to it, so it still
// sees each one come and go (GCC and Clang say so differently).
#if defined(__SANITIZE_ADDRESS__)
#define JL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JL_ADDRESS_SANITIZER 1
#endif
#endif

namespace jl {

// Allocations made by the calling thread so far (operator new, new[] and their variants).
uint64_t HeapAllocations();
// False in builds whose sanitizer owns operator new: the count then stays 0.
bool HeapCounting();

}  // namespace jl
