// Heap allocations counted by the replaced operator new of the test and
// benchmark programs that link alloc_counter.cpp (engine, DAC and runtime
// tests, the benchmarks): a test checks that a steady-state loop allocates
// nothing, a benchmark reports allocations per frame or per call.
#pragma once

#include <cstddef>

namespace quorvexia::heap {

// Allocations through operator new so far, on every thread.
std::size_t allocation_count();
// Allocations made by the calling thread so far.
std::size_t thread_allocations();
// Bytes asked for by the calling thread's allocations.
std::size_t thread_allocated_bytes();

}  // namespace quorvexia::heap
