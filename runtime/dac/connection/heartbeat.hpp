// ShowHeartbeat: the show loop stamps it on every pass; each DAC session's
// safety filter reads it, so a show thread that hangs (which no error
// handler sees) blanks and disarms every DAC. Any thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "dac/time/clock.hpp"

namespace quorvexia::runtime::dac {

class ShowHeartbeat {
 public:
  // Stamped once at creation, so a loop that never starts also trips it.
  explicit ShowHeartbeat(const quorvexia::dac::Clock& clock = quorvexia::dac::system_clock())
      : clock_(&clock) {
    stamp();
  }

  // Show thread, every pass; `frame_period` is the loop's tick length.
  void stamp() { last_ns_.store(now_ns(), std::memory_order_release); }
  void set_frame_period(std::chrono::nanoseconds period) {
    period_ns_.store(period.count(), std::memory_order_relaxed);
  }

  // How long a silent show loop is tolerated: 2 s, or three tick lengths
  // when that is longer.
  std::chrono::nanoseconds limit() const {
    return std::max<std::chrono::nanoseconds>(
        std::chrono::seconds(2), std::chrono::nanoseconds(3 * period_ns_.load(std::memory_order_relaxed)));
  }
  bool stalled() const { return now_ns() - last_ns_.load(std::memory_order_acquire) > limit().count(); }

 private:
  std::int64_t now_ns() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_->now().time_since_epoch()).count();
  }

  const quorvexia::dac::Clock* clock_;
  std::atomic<std::int64_t> last_ns_{0};
  std::atomic<std::int64_t> period_ns_{0};
};

}  // namespace quorvexia::runtime::dac
