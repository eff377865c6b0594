// The control block of a running frame session: SessionShared, shared by
// the session's SessionControl handles (any thread) and its scheduler
// thread, and ControlMsg, the wake-ups sent to the scheduler. The desired
// state is recorded first and the scheduler woken second, so a failed
// wake-up still leaves the state recorded.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "dac/device/error.hpp"
#include "dac/time/clock.hpp"
#include "engine/util/channel.hpp"
#include "engine/util/guarded.hpp"

namespace quorvexia::dac {

// Only wake-ups: the truth is in SessionShared.
enum class ControlMsg : std::uint8_t { Arm, Disarm, Stop };

// The session's point rate and the range the active driver accepts.
struct PpsState {
  std::uint32_t pps = 0;
  std::uint32_t pps_min = 0;
  std::uint32_t pps_max = 0;
};

struct SessionShared {
  SessionShared(engine::Sender<ControlMsg> sender, Duration color_delay, PpsState pps)
      : control_sender(std::move(sender)), color_delay(color_delay), pps_state(pps) {}

  // Bit 0: the desired armed state; bits 1..63: a counter that grows by one
  // on every change, so an arm and a disarm between two looks still show.
  std::atomic<std::uint64_t> armed_word{0};
  // The sending end of the scheduler's unbounded queue (safe to use from
  // several threads at once).
  engine::Sender<ControlMsg> control_sender;
  engine::Guarded<Duration> color_delay;
  engine::Guarded<PpsState> pps_state;
  std::atomic<bool> stop_requested{false};

  bool desired_armed() const { return (armed_word.load(std::memory_order_acquire) & 1u) != 0; }
};

// A handle on one session's control block, usable from any thread.
class SessionControl {
 public:
  explicit SessionControl(std::shared_ptr<SessionShared> shared) : shared_(std::move(shared)) {}

  // Record the desired state, then wake the scheduler; when the scheduler
  // thread had ended before the call they fail with Disconnected "desired
  // session state recorded, but scheduler notification failed" and the state
  // stays recorded. A scheduler that ends on this very change was told.
  Result<> arm() { return set_desired_armed(true, ControlMsg::Arm); }
  Result<> disarm() { return set_desired_armed(false, ControlMsg::Disarm); }
  Result<> set_desired_armed(bool armed, ControlMsg message);
  // Final: the scheduler closes the output, stops and disconnects the driver.
  Result<> stop();
  // Refuses a rate outside the active driver's range and keeps the old one.
  Result<> set_pps(std::uint32_t pps);
  void set_color_delay(Duration delay);
  // The desired state, not a confirmation that the scheduler has armed.
  bool is_armed() const { return shared_->desired_armed(); }

  SessionShared& shared() const { return *shared_; }

 private:
  std::shared_ptr<SessionShared> shared_;
};

}  // namespace quorvexia::dac
