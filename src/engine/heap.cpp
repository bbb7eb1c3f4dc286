#include "engine/heap.h"

#include <cstdlib>
#include <new>

#if defined(JL_ADDRESS_SANITIZER)

uint64_t jl::HeapAllocations() { return 0; }
bool jl::HeapCounting() { return false; }

#else

namespace {
thread_local uint64_t g_allocations = 0;
}  // namespace

uint64_t jl::HeapAllocations() { return g_allocations; }
bool jl::HeapCounting() { return true; }

// The standard library's other forms of new (arrays, nothrow) end up in these; delete pairs
// with free.
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t n, std::align_val_t align) {
    ++g_allocations;
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (n + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

// GCC takes the replaced operator new for the built-in one and warns that its blocks reach
// free(); here both ends are malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

#endif
