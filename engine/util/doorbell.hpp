#pragma once

// Doorbell: lets one thread sleep until another has handed it something, or
// until a deadline, with no lock on either side. The count of rings lives
// in one 32-bit word; a waiter sleeps in the kernel on that word (a futex)
// only while it still holds the count it saw, so a ring between looking for
// work and going to sleep is never missed.
//
//   const auto seen = bell.rings();
//   if (!look_for_work()) bell.wait_for(seen, deadline - now);
//
// Thread ownership: any thread may ring; one or more threads may wait.
// Ringing never blocks; it makes a system call only while a waiter sleeps.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace quorvexia::engine {

class Doorbell {
 public:
  // Rings so far (wraps around); read it before looking for work.
  std::uint32_t rings() const { return rings_.load(std::memory_order_seq_cst); }
  // Counts a ring and wakes every sleeping waiter.
  void ring();
  // Sleeps until the count differs from `seen` or `timeout` has passed;
  // returns at once when it already differs. May return early (a signal).
  void wait_for(std::uint32_t seen, std::chrono::nanoseconds timeout);

 private:
  std::atomic<std::uint32_t> rings_{0};
  std::atomic<std::uint32_t> sleepers_{0};
};

}  // namespace quorvexia::engine
