// SpscRing: a lock-free ring of fixed capacity for one producer thread and
// one consumer thread, with batch pushes and a readable fill level. Storage
// is allocated once, at construction.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>

namespace quorvexia::runtime::dac {

template <class T>
class SpscRing {
 public:
  explicit SpscRing(std::size_t capacity) : capacity_(capacity), slots_(std::make_unique<T[]>(capacity)) {}

  std::size_t capacity() const { return capacity_; }
  // Items ready for the consumer.
  std::size_t size() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
  }
  // Free slots as the producer sees them; only grows until its next push.
  std::size_t free_slots() const { return capacity_ - size(); }

  // Producer: pushes all items or none.
  bool push(std::span<const T> items) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    if (capacity_ - (head - tail) < items.size()) return false;
    for (std::size_t i = 0; i < items.size(); ++i) slots_[(head + i) % capacity_] = items[i];
    head_.store(head + items.size(), std::memory_order_release);
    return true;
  }
  bool push(const T& item) { return push(std::span<const T>(&item, 1)); }

  // Consumer: hands each of the next n items (n <= size()) to `sink` in
  // order and frees their slots.
  template <class Sink>
  void pop(std::size_t n, Sink&& sink) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < n; ++i) sink(slots_[(tail + i) % capacity_]);
    tail_.store(tail + n, std::memory_order_release);
  }

 private:
  std::size_t capacity_;
  std::unique_ptr<T[]> slots_;
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace quorvexia::runtime::dac
