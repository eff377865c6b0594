#pragma once

// A count of the locks the calling thread has taken through the project's
// own lock types (Guarded cells and the locking channels), so a test can
// check that a real-time loop takes none. Costs one thread-local increment
// per lock.

#include <cstdint>

namespace quorvexia::engine::lock_count {

namespace detail {
inline thread_local std::uint64_t t_taken = 0;
}  // namespace detail

// Called by every lock type of the project as it takes its lock.
inline void note_taken() noexcept { ++detail::t_taken; }

// Locks taken by the calling thread so far.
inline std::uint64_t thread_taken() noexcept { return detail::t_taken; }

}  // namespace quorvexia::engine::lock_count
