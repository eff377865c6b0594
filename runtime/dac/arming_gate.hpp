// DacArmingGate: every arm and disarm of one DAC session passes through it.
// A generation counter orders the requests so the latest always wins over
// one still in flight; the metadata keeps what the gate last decided and why
// it last disarmed. Clones share one state; any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dac/session/control.hpp"
#include "dac/time/clock.hpp"
#include "engine/util/guarded.hpp"
#include "runtime/pipeline/state/arming.hpp"

namespace quorvexia::runtime::dac {

using pipeline::DisarmReason;

struct ArmingMetadata {
  std::optional<quorvexia::dac::Instant> disarmed_at;
  bool armed = false;
  std::optional<DisarmReason> disarm_reason;
};

// One entry's arming as the state snapshot publishes it.
struct DacArmingState {
  std::string dac_name;
  std::optional<quorvexia::dac::Instant> disarmed_at;  // only while disarmed
  bool armed = false;                                  // what the session reports
  std::optional<DisarmReason> disarm_reason;           // only while disarmed
};

class DacArmingGate {
 public:
  explicit DacArmingGate(quorvexia::dac::SessionControl control);

  // Arms the session; true when this request armed it and was still the
  // latest once recorded. A newer disarm that came in while the arm was
  // sent undoes the arm. Logs "Arming" when it was disarmed before.
  bool arm();
  // Disarms the session at once whatever follows; true when this request
  // was the latest and was recorded with its reason and time.
  bool disarm(DisarmReason reason);

  // The metadata under its lock; a lock a failed holder left behind is used
  // anyway after an error line (every time).
  engine::Guarded<ArmingMetadata>::Guard lock_metadata() const;

  // The published state of this gate under the entry's id.
  DacArmingState arming_state(std::string dac_name) const;

  // Brings a new session to the recorded state: armed when the metadata
  // says armed, otherwise disarmed.
  void apply_metadata();

  quorvexia::dac::SessionControl& control() { return shared_->control; }
  std::uint64_t generation() const { return shared_->generation.load(std::memory_order_acquire); }
  // Grows after every change of the metadata.
  std::uint64_t changes() const { return shared_->changes.load(std::memory_order_acquire); }

  // Called between sending the arm and checking the generation; tests use it
  // to place a disarm from another thread exactly there.
  void set_arm_sent_hook_for_test(std::function<void()> hook) { shared_->arm_sent_hook = std::move(hook); }

 private:
  struct Shared {
    explicit Shared(quorvexia::dac::SessionControl c) : control(std::move(c)) {}
    quorvexia::dac::SessionControl control;
    mutable engine::Guarded<ArmingMetadata> metadata;
    std::atomic<std::uint64_t> generation{0};
    std::atomic<std::uint64_t> changes{0};
    std::atomic<bool> arm_intent{false};
    std::function<void()> arm_sent_hook;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace quorvexia::runtime::dac
