// The counting operator new: every allocation is counted for the whole
// program and for the thread that makes it.
#include "testing/alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_allocations{0};
thread_local std::size_t t_allocations = 0;
thread_local std::size_t t_allocated_bytes = 0;
}  // namespace

std::size_t quorvexia::heap::allocation_count() { return g_allocations.load(std::memory_order_relaxed); }
std::size_t quorvexia::heap::thread_allocations() { return t_allocations; }
std::size_t quorvexia::heap::thread_allocated_bytes() { return t_allocated_bytes; }

// The replacement new below takes its memory from malloc, so free is the
// matching release; the compiler cannot see that pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++t_allocations;
  t_allocated_bytes += n;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The non-throwing form (std::stable_sort's temporary buffer) takes its
// memory from malloc too: under AddressSanitizer it would otherwise come
// from the sanitizer's own operator new and be freed by the delete above,
// which the sanitizer reports as a mismatch. It is not counted.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
