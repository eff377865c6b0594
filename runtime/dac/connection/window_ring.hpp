// WindowRing: the newest items of a stream, at most a fixed number, in
// storage made once at construction. Pushing onto a full ring drops the
// oldest item; nothing is allocated after construction.
//
// Thread ownership: one thread at a time (the observer's reader, under the
// observer's lock).
#pragma once

#include <cstddef>
#include <memory>

#include "engine/util/assert.hpp"

namespace quorvexia::runtime::dac {

template <class T>
class WindowRing {
 public:
  explicit WindowRing(std::size_t capacity) : capacity_(capacity), slots_(std::make_unique<T[]>(capacity)) {
    QUORVEXIA_ASSERT(capacity > 0, "a window holds at least one item");
  }

  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Item `i` counted from the oldest.
  const T& operator[](std::size_t i) const {
    QUORVEXIA_ASSERT(i < size_, "past the newest item");
    return slots_[slot(i)];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size_ - 1]; }

  // Appends `item`; a full ring first forgets its oldest.
  void push_back(const T& item) {
    if (size_ == capacity_) drop_front(1);
    slots_[slot(size_)] = item;
    ++size_;
  }
  // Forgets the `n` oldest items (all of them when there are fewer).
  void drop_front(std::size_t n) {
    if (n >= size_) {
      clear();
      return;
    }
    first_ = slot(n);
    size_ -= n;
  }
  void clear() {
    first_ = 0;
    size_ = 0;
  }

 private:
  std::size_t slot(std::size_t i) const { return (first_ + i) % capacity_; }

  std::size_t capacity_;
  std::unique_ptr<T[]> slots_;
  std::size_t first_ = 0;
  std::size_t size_ = 0;
};

}  // namespace quorvexia::runtime::dac
