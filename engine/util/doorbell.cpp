#include "engine/util/doorbell.hpp"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace quorvexia::engine {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the futex word is the atomic's own storage");

namespace {

std::uint32_t* word(std::atomic<std::uint32_t>& a) { return reinterpret_cast<std::uint32_t*>(&a); }

}  // namespace

void Doorbell::ring() {
  rings_.fetch_add(1, std::memory_order_seq_cst);
  // Both sides are sequentially consistent: either the waiter sees the new
  // count before it sleeps, or this sees the waiter and wakes it.
  if (sleepers_.load(std::memory_order_seq_cst) != 0)
    ::syscall(SYS_futex, word(rings_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void Doorbell::wait_for(std::uint32_t seen, std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  timespec relative{};
  relative.tv_sec = static_cast<time_t>(seconds.count());
  relative.tv_nsec = static_cast<long>((timeout - seconds).count());
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  // The kernel sleeps only while the word still holds `seen`.
  if (rings_.load(std::memory_order_seq_cst) == seen)
    ::syscall(SYS_futex, word(rings_), FUTEX_WAIT_PRIVATE, seen, &relative, nullptr, 0);
  sleepers_.fetch_sub(1, std::memory_order_seq_cst);
}

}  // namespace quorvexia::engine
