#pragma once
// Counts heap allocations through the global operator new. Include it in one
// file of a benchmark program only (it replaces the allocator for the program).
//   const long before = farm::bench::Allocations();  ...  Allocations() - before
#include <atomic>
#include <cstdlib>
#include <new>

namespace farm::bench {
inline std::atomic<long> gAllocations{0};
inline long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace farm::bench

// GCC can't tell these pair malloc with free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  farm::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
