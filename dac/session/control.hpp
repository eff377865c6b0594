// The control block of a running frame session: SessionShared, shared by
// the session's SessionControl handles (any thread) and its scheduler
// thread, and ControlMsg, the wake-ups sent to the scheduler. The desired
// state is recorded first and the scheduler woken second, so a failed
// wake-up still leaves the state recorded.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "dac/device/error.hpp"
#include "dac/time/clock.hpp"
#include "engine/util/channel.hpp"
#include "engine/util/setting_cell.hpp"

namespace quorvexia::dac {

// Only wake-ups: the truth is in SessionShared.
enum class ControlMsg : std::uint8_t { Arm, Disarm, Stop };

// Why a session left armed state by itself: its device reported a stop of
// its own (an emergency stop, an open interlock).
inline constexpr std::string_view kDeviceStopReason = "emergency stop on the DAC";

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
  // Changed rarely, read on every scheduler pass without a lock.
  engine::SettingCell<Duration> color_delay;
  engine::SettingCell<PpsState> pps_state;
  std::atomic<bool> stop_requested{false};
  // Set when the scheduler disarmed the session because its device reported
  // a stop of its own; cleared by the next arm.
  std::atomic<bool> device_stop{false};

  bool desired_armed() const { return (armed_word.load(std::memory_order_acquire) & 1u) != 0; }
  // The scheduler's disarm on a device-side stop: clears the armed bit of
  // `word` and records why, unless the word moved meanwhile (a newer arm or
  // disarm of the user wins). True when it disarmed.
  bool disarm_for_device_stop(std::uint64_t word);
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
  // Disarmed because the device reported a stop of its own; only an arm of
  // the user lights it again (kDeviceStopReason says why).
  bool stopped_by_device() const {
    return !is_armed() && shared_->device_stop.load(std::memory_order_acquire);
  }

  SessionShared& shared() const { return *shared_; }

 private:
  std::shared_ptr<SessionShared> shared_;
};

}  // namespace quorvexia::dac
