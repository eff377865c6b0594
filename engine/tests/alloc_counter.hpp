// Every allocation of the engine test program is counted, so a test can
// check that a steady-state loop allocates nothing.
#pragma once

#include <cstddef>

namespace quorvexia::engine::test {

// Allocations through operator new so far, on every thread.
std::size_t allocation_count();

}  // namespace quorvexia::engine::test
