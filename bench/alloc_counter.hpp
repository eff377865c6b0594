// Heap allocations made by the calling thread, counted by the benchmark
// program's replaced operator new (alloc_counter.cpp), for benchmarks that
// report allocations per frame or per call.
#pragma once

#include <cstddef>

namespace quorvexia::bench {

std::size_t thread_allocations();
// Bytes asked for by those allocations.
std::size_t thread_allocated_bytes();

}  // namespace quorvexia::bench
