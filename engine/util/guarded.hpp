#pragma once

// Guarded<T>: a value behind a mutex that remembers when a thread left it
// behind: an exception unwinding through a held guard marks the cell
// abandoned. The value stays usable afterwards (the guard never refuses);
// callers that must not trust a half-written value check abandoned() and
// fall back to their defaults.
//
//   Guarded<Settings> settings;
//   { auto g = settings.lock(); g->rate = 30000; }
//   if (settings.abandoned()) { ... use the defaults ... }

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

#include "engine/util/lock_count.hpp"

namespace quorvexia::engine {

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  class Guard {
   public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_) {
        cell_->abandoned_.store(true, std::memory_order_relaxed);
      }
    }
    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }

   private:
    friend class Guarded;
    explicit Guard(Guarded& cell)
        : cell_(&cell), lock_(cell.taken_mutex()), exceptions_(std::uncaught_exceptions()) {}

    Guarded* cell_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  // Locks the cell; also when it was abandoned.
  Guard lock() { return Guard(*this); }

  // A copy of the value, read under the lock.
  T get() const {
    std::lock_guard lock(taken_mutex());
    return value_;
  }
  void set(T value) { *lock() = std::move(value); }

  // Whether a thread unwound an exception while it held the lock.
  bool abandoned() const { return abandoned_.load(std::memory_order_relaxed); }

 private:
  std::mutex& taken_mutex() const {
    lock_count::note_taken();
    return mutex_;
  }

  mutable std::mutex mutex_;
  T value_{};
  std::atomic<bool> abandoned_{false};
};

}  // namespace quorvexia::engine
