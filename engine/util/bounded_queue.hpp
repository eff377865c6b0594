#pragma once

// BoundedQueue: a lock-free queue of an exact capacity (not rounded to a
// power of two), whose length any thread can read without locking: the
// sample queues between a DAC writer and an audio callback. Push fails at
// once when full, pop answers nothing when empty; neither waits, locks or
// allocates. Several threads may push and pop at once. It is the ring of
// ring_channel.hpp with its fill capped at the capacity.
//
// Thread ownership: any thread; the object itself is shared by reference
// (it is neither copied nor moved).

#include <cstddef>
#include <optional>

#include "engine/util/ring_channel.hpp"

namespace quorvexia::engine {

template <class T>
class BoundedQueue {
 public:
  explicit BoundedQueue(std::size_t capacity) : ring_(capacity, capacity < 1 ? 1 : capacity) {}
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // False (and the value dropped) when the queue holds `capacity()` values.
  bool push(T value) { return ring_.push(value); }
  std::optional<T> pop() { return ring_.pop(); }
  // Values waiting now (a snapshot; never above the capacity).
  std::size_t len() const { return ring_.size(); }
  std::size_t capacity() const { return ring_.limit(); }
  // Pops until empty; the number popped.
  std::size_t drain() {
    std::size_t n = 0;
    while (ring_.pop()) ++n;
    return n;
  }

 private:
  ring_detail::Ring<T> ring_;
};

}  // namespace quorvexia::engine
