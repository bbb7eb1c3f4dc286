// Counts a benchmark's heap allocations through a replaced global operator new. Each bench/*.cpp
// is a program of its own: include this once in it.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> newCalls{0};
}

void* operator new(std::size_t n) {
    ++bench::newCalls;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

// GCC takes the replaced operator new for the built-in one and warns that its blocks reach
// free(); here both ends are malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
