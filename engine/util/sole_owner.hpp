#pragma once

// Reusing storage that other threads may have shared. A shared_ptr whose
// use count reads 1 is held by nobody else any more, but that reading is a
// relaxed load: on its own it does not order the other holders' last reads
// of the object before the writes of whoever reuses it. The acquire fence
// below pairs with the releasing decrement each holder makes when it lets
// go, so everything those holders did happens before the reuse.

#include <atomic>
#include <memory>

namespace quorvexia::engine {

// True when `p` holds an object and is its only owner: the caller may then
// write to it. Call on the thread that owns `p`; other threads may drop
// their copies at any time.
template <class T>
bool sole_owner(const std::shared_ptr<T>& p) {
  if (!p || p.use_count() != 1) return false;
  std::atomic_thread_fence(std::memory_order_acquire);
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer does not model fences. Copying the pointer makes the
  // same edge visible to it: the standard library raises the count with an
  // acquire-release operation on the count the other holders released.
  [[maybe_unused]] const std::shared_ptr<T> probe = p;
#endif
  return true;
}

}  // namespace quorvexia::engine
