// The arming gate: generation-ordered arm and disarm requests.
#include "runtime/dac/arming_gate.hpp"

#include <chrono>

#include "engine/util/log.hpp"

namespace quorvexia::runtime::dac {

namespace {
const engine::log::Logger& arming_gate_logger() {
  static const auto& logger = engine::log::get("quorvexia_runtime::dac::arming_gate");
  return logger;
}
}  // namespace

DacArmingGate::DacArmingGate(quorvexia::dac::SessionControl control)
    : shared_(std::make_shared<Shared>(std::move(control))) {}

engine::Guarded<ArmingMetadata>::Guard DacArmingGate::lock_metadata() const {
  if (shared_->metadata.abandoned())
    arming_gate_logger().error("DAC arming metadata lock poisoned; recovering");
  return shared_->metadata.lock();
}

bool DacArmingGate::arm() {
  Shared& s = *shared_;
  const std::uint64_t mine = s.generation.fetch_add(1, std::memory_order_acq_rel) + 1;
  s.arm_intent.store(true, std::memory_order_release);
  if (s.generation.load(std::memory_order_acquire) != mine) return false;
  if (!s.control.arm()) return false;
  if (s.arm_sent_hook) s.arm_sent_hook();
  if (s.generation.load(std::memory_order_acquire) != mine) {
    // A newer request came in while arming; a disarm among them must win.
    if (!s.arm_intent.load(std::memory_order_acquire)) (void)s.control.disarm();
    return false;
  }
  auto meta = lock_metadata();
  if (s.generation.load(std::memory_order_acquire) != mine) return false;
  if (!meta->armed) arming_gate_logger().info("Arming");
  meta->armed = true;
  meta->disarm_reason.reset();
  s.changes.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

bool DacArmingGate::disarm(DisarmReason reason) {
  Shared& s = *shared_;
  const std::uint64_t mine = s.generation.fetch_add(1, std::memory_order_acq_rel) + 1;
  s.arm_intent.store(false, std::memory_order_release);
  // Sent before any check: a disarm always reaches the device.
  (void)s.control.disarm();
  if (s.generation.load(std::memory_order_acquire) != mine) return false;
  auto meta = lock_metadata();
  if (s.generation.load(std::memory_order_acquire) != mine) return false;
  if (meta->armed) arming_gate_logger().warn("Disarming (reason: {})", pipeline::disarm_reason_text(reason));
  meta->armed = false;
  meta->disarm_reason = reason;
  meta->disarmed_at = std::chrono::steady_clock::now();
  s.changes.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

DacArmingState DacArmingGate::arming_state(std::string dac_name) const {
  const bool armed = shared_->control.is_armed();
  auto meta = lock_metadata();
  DacArmingState state;
  state.dac_name = std::move(dac_name);
  state.armed = armed;
  if (!armed) {
    state.disarmed_at = meta->disarmed_at;
    state.disarm_reason = meta->disarm_reason;
    // The session left armed state by itself; whatever the gate recorded
    // after (the reconnection's disconnect) is not why.
    if (shared_->control.stopped_by_device()) state.disarm_reason = DisarmReason::DacEmergencyStop;
  }
  return state;
}

void DacArmingGate::apply_metadata() {
  bool armed = false;
  {
    auto meta = lock_metadata();
    armed = meta->armed;
  }
  shared_->arm_intent.store(armed, std::memory_order_release);
  if (armed) {
    (void)shared_->control.arm();
  } else {
    (void)shared_->control.disarm();
  }
}

}  // namespace quorvexia::runtime::dac
