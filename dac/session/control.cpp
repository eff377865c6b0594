#include "dac/session/control.hpp"

#include <fmt/format.h>

namespace quorvexia::dac {

Result<> SessionControl::set_desired_armed(bool armed, ControlMsg message) {
  // Asked before the change is recorded: the scheduler may see the new state,
  // act on it and end (an arming whose buffer reset fails, without
  // reconnection) before the wake-up below is queued, and that wake-up's
  // failure must not report this very change as unheard.
  const bool scheduler_gone = shared_->control_sender.is_disconnected();
  std::uint64_t word = shared_->armed_word.load(std::memory_order_acquire);
  while ((word & 1u) != static_cast<std::uint64_t>(armed)) {
    const std::uint64_t next = (word & ~std::uint64_t{1}) + (armed ? 1u : 0u) + 2u;
    if (shared_->armed_word.compare_exchange_weak(word, next, std::memory_order_acq_rel)) break;
  }
  // After the change: a device-stop disarm that slipped in before it is
  // overruled by this arm and must not be reported later.
  if (armed) shared_->device_stop.store(false, std::memory_order_release);
  // A scheduler that ends after the check above needs no wake-up: it ends on
  // this change or after it.
  (void)shared_->control_sender.send(message);
  if (scheduler_gone) {
    return fail(Error::disconnected("desired session state recorded, but scheduler notification failed"));
  }
  return {};
}

bool SessionShared::disarm_for_device_stop(std::uint64_t word) {
  if ((word & 1u) == 0) return false;
  // The cause goes first, so whoever sees the disarm sees why.
  device_stop.store(true, std::memory_order_release);
  std::uint64_t expected = word;
  if (armed_word.compare_exchange_strong(expected, (word & ~std::uint64_t{1}) + 2u, std::memory_order_acq_rel))
    return true;
  device_stop.store(false, std::memory_order_release);
  return false;
}

Result<> SessionControl::stop() {
  // The message goes first: the scheduler may end as soon as it sees the
  // flag, and a send after that would report this very stop as failed.
  const bool notified = shared_->control_sender.send(ControlMsg::Stop).has_value();
  shared_->stop_requested.exchange(true, std::memory_order_acq_rel);
  if (!notified) {
    return fail(Error::disconnected("session stop recorded, but scheduler notification failed"));
  }
  return {};
}

Result<> SessionControl::set_pps(std::uint32_t pps) {
  return shared_->pps_state.update([pps](PpsState& state) -> Result<> {
    if (pps < state.pps_min || pps > state.pps_max) {
      return fail(Error::invalid_config(
          fmt::format("PPS {} outside active backend range [{}, {}]", pps, state.pps_min, state.pps_max)));
    }
    state.pps = pps;
    return {};
  });
}

void SessionControl::set_color_delay(Duration delay) { shared_->color_delay.set(delay); }

}  // namespace quorvexia::dac
