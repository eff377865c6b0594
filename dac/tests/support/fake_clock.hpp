// FakeClock: a clock for tests. Time moves only when somebody sleeps or
// yields on it (or the test advances it), so pacing is exact and a test
// never depends on the machine's speed. An optional hook runs after every
// sleep, to act "during" a wait.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "dac/time/clock.hpp"

namespace quorvexia::dac::testing {

class FakeClock final : public Clock {
 public:
  // Starts at an arbitrary instant well away from the epoch.
  FakeClock() : now_ns_(std::chrono::nanoseconds(std::chrono::hours(1)).count()) {}

  Instant now() const override { return Instant(Duration(now_ns_.load())); }

  void sleep(Duration d) const override {
    if (d > Duration::zero()) now_ns_.fetch_add(d.count());
    ++sleeps_;
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      hook = on_sleep_;
    }
    if (hook) hook();
    // Threads that sleep on a fake clock let the others run.
    if (real_pause_) std::this_thread::sleep_for(std::chrono::microseconds(20));
  }

  void yield_now() const override { now_ns_.fetch_add(yield_step_.count()); }

  void advance(Duration d) { now_ns_.fetch_add(d.count()); }
  void set_on_sleep(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    on_sleep_ = std::move(hook);
  }
  // Sleeps on another thread pause for real, briefly (session tests).
  void set_real_pause(bool on) { real_pause_ = on; }
  int sleeps() const { return sleeps_.load(); }

 private:
  mutable std::atomic<Duration::rep> now_ns_;
  mutable std::atomic<int> sleeps_{0};
  mutable std::mutex mutex_;
  std::function<void()> on_sleep_;
  Duration yield_step_ = std::chrono::microseconds(10);
  std::atomic<bool> real_pause_{false};
};

}  // namespace quorvexia::dac::testing
