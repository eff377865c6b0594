// FrameSessionMetrics: the atomics through which any thread sees whether a
// session's device is connected and whether its scheduler thread is alive.
// Written by the scheduler thread, read by anyone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "dac/time/clock.hpp"

namespace quorvexia::dac {

class FrameSessionMetrics {
 public:
  // Stamps activity once at creation.
  static std::shared_ptr<FrameSessionMetrics> create(bool connected, const Clock& clock = system_clock());

  FrameSessionMetrics(bool connected, const Clock& clock);

  Instant started_at() const { return started_at_; }
  bool connected() const { return connected_.load(std::memory_order_acquire); }
  void set_connected(bool connected) {
    if (connected_.exchange(connected, std::memory_order_acq_rel) != connected)
      connection_changes_.fetch_add(1, std::memory_order_release);
  }
  // Grows after every change of connected(), so a reader notices one
  // between two looks.
  std::uint64_t connection_changes() const { return connection_changes_.load(std::memory_order_acquire); }

  // Nanoseconds from started_at to the scheduler's last sign of life, and
  // to the last write the device accepted; 0 means never.
  std::uint64_t last_loop_activity_ns() const {
    return last_loop_activity_ns_.load(std::memory_order_acquire);
  }
  std::uint64_t last_write_ns() const { return last_write_ns_.load(std::memory_order_acquire); }

  // The time since started_at in nanoseconds, saturating, and 1 when it
  // would be 0 (0 keeps meaning "never").
  std::uint64_t stamp_at(Instant now) const;

  void stamp_activity() { last_loop_activity_ns_.store(stamp_at(clock_->now()), std::memory_order_release); }
  // Activity and an accepted write, with one and the same stamp.
  void stamp_write();

 private:
  const Clock* clock_;
  Instant started_at_;
  std::atomic<std::uint64_t> last_loop_activity_ns_{0};
  std::atomic<std::uint64_t> last_write_ns_{0};
  std::atomic<bool> connected_{false};
  std::atomic<std::uint64_t> connection_changes_{0};
};

}  // namespace quorvexia::dac
