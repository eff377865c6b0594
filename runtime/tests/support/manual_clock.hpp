// ManualClock: a clock for runtime tests. Time moves when the test advances
// it or somebody sleeps on it; sleeps also pause for real, briefly, so a
// session thread on it does not spin a core.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "dac/time/clock.hpp"

namespace quorvexia::runtime::testing {

class ManualClock final : public quorvexia::dac::Clock {
 public:
  quorvexia::dac::Instant now() const override {
    return quorvexia::dac::Instant(quorvexia::dac::Duration(now_ns_.load()));
  }
  void sleep(quorvexia::dac::Duration d) const override {
    if (d > quorvexia::dac::Duration::zero()) now_ns_.fetch_add(d.count());
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  void yield_now() const override { now_ns_.fetch_add(10000); }
  void advance(quorvexia::dac::Duration d) { now_ns_.fetch_add(d.count()); }

 private:
  mutable std::atomic<quorvexia::dac::Duration::rep> now_ns_{
      std::chrono::nanoseconds(std::chrono::hours(1)).count()};
};

}  // namespace quorvexia::runtime::testing
