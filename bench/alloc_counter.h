#pragma once
// Counts heap allocations through the global operator new. Include it in one
// file of a benchmark program only (it replaces the allocator for the program).
//   const long before = farm::bench::Allocations();  ...  Allocations() - before
//
// With FARM_ALLOC_TRACE=FILE in the environment, TraceAllocations(true) ...
// (false) also records the call stack of each allocation in between, and
// WriteAllocationTrace() writes the stacks to FILE, most frequent first, as
// module offsets (`addr2line -f -C -i -e MODULE OFFSET` names them). The
// table is fixed, so recording allocates nothing itself.
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace farm::bench {
inline std::atomic<long> gAllocations{0};
inline long Allocations() { return gAllocations.load(std::memory_order_relaxed); }

namespace trace {
constexpr int kDepth = 14;
constexpr int kSlots = 8192;  // distinct stacks kept; later ones are counted as lost
struct Stack {
  unsigned long hash = 0;
  long count = 0;
  int depth = 0;
  void* frames[kDepth];
};
inline Stack gStacks[kSlots];
inline std::atomic<bool> gOn{false};
inline long gLost = 0;
inline thread_local bool tInside = false;
inline bool gWanted = std::getenv("FARM_ALLOC_TRACE") != nullptr;

// Kept out of line: the two frames skipped below must be this one and
// operator new, or the allocating function itself is lost from the stack.
[[gnu::noinline]] inline void Record() {
  if (tInside) return;
  tInside = true;
  void* f[kDepth + 2];
  int n = backtrace(f, kDepth + 2) - 2;  // this function and operator new
  if (n > 0) {
    unsigned long h = 1469598103934665603ul;
    for (int i = 0; i < n; ++i) h = (h ^ reinterpret_cast<unsigned long>(f[i + 2])) * 1099511628211ul;
    if (h == 0) h = 1;
    for (int probe = 0; probe < kSlots; ++probe) {
      Stack& s = gStacks[(h + static_cast<unsigned long>(probe)) % kSlots];
      if (s.hash == h) {
        ++s.count;
        break;
      }
      if (s.hash == 0) {
        s.hash = h;
        s.count = 1;
        s.depth = n;
        std::memcpy(s.frames, f + 2, sizeof(void*) * static_cast<size_t>(n));
        break;
      }
      if (probe == kSlots - 1) ++gLost;
    }
  }
  tInside = false;
}
}  // namespace trace

inline void TraceAllocations(bool on) {
  if (!trace::gWanted) return;
  if (on) {
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder before recording starts
  }
  trace::gOn.store(on, std::memory_order_relaxed);
}

inline void WriteAllocationTrace() {
  const char* path = std::getenv("FARM_ALLOC_TRACE");
  if (!path) return;
  FILE* out = std::fopen(path, "w");
  if (!out) return;
  static trace::Stack* order[trace::kSlots];
  int n = 0;
  for (trace::Stack& s : trace::gStacks)
    if (s.hash) order[n++] = &s;
  std::sort(order, order + n, [](const trace::Stack* a, const trace::Stack* b) { return a->count > b->count; });
  std::fprintf(out, "# %d stacks, %ld lost\n", n, trace::gLost);
  for (int i = 0; i < n; ++i) {
    std::fprintf(out, "%ld", order[i]->count);
    for (int d = 0; d < order[i]->depth; ++d) {
      Dl_info info{};
      void* pc = static_cast<char*>(order[i]->frames[d]) - 1;  // inside the call, not after it
      if (dladdr(pc, &info) && info.dli_fname)
        std::fprintf(out, " %s+%#lx", info.dli_fname,
                     static_cast<unsigned long>(static_cast<char*>(pc) - static_cast<char*>(info.dli_fbase)));
      else
        std::fprintf(out, " ?%p", pc);
    }
    std::fprintf(out, "\n");
  }
  std::fclose(out);
}
}  // namespace farm::bench

// GCC can't tell these pair malloc with free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  farm::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (farm::bench::trace::gOn.load(std::memory_order_relaxed)) farm::bench::trace::Record();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
