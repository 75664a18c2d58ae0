// Counts heap allocations in a benchmark binary: it replaces the global operator new, so
// include it from exactly one source file of each benchmark executable.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace gv::bench {
inline std::atomic<size_t> allocations{0};
}  // namespace gv::bench

// Out of line: inlined into a caller, the compiler mistakes malloc/free pairs for a mismatch.
[[gnu::noinline]] void* operator new(size_t size) {
  gv::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](size_t size) { return operator new(size); }
[[gnu::noinline]] void* operator new(size_t size, const std::nothrow_t&) noexcept {
  gv::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace gv::bench {

// Counts the allocations made between construction and report(), as the counter "allocs"
// per iteration.
class AllocationWindow {
 public:
  explicit AllocationWindow(benchmark::State& state) : state_(state), start_(allocations.load()) {}
  void report() {
    state_.counters["allocs"] =
        benchmark::Counter(double(allocations.load() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  size_t start_;
};

}  // namespace gv::bench
