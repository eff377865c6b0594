// QuorvexiaOutputFilter: the safety filter every runtime-started DAC session
// runs on each batch just before the device: motion safety, energy safety,
// output invariants, the capture tap of a virtual DAC, and the show-loop
// watchdog. Conditions that persist are logged once as they begin and once
// as they end. The session's scheduler thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dac/presentation/content_source.hpp"
#include "engine/pipeline/energy.hpp"
#include "engine/pipeline/motion.hpp"
#include "engine/util/guarded.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/dac/connection/heartbeat.hpp"
#include "runtime/dac/connection/observer.hpp"
#include "runtime/dac/dac_entry.hpp"

namespace quorvexia::runtime::dac {

// The entry's gate once the session runs; empty before. Shared by the
// handlers that exist before the session does.
using GateCell = engine::Guarded<std::optional<DacArmingGate>>;

// The producer side of a virtual DAC's capture.
struct ObserverTap {
  explicit ObserverTap(std::shared_ptr<OutputObserver> observer, std::shared_ptr<CaptureRings> rings);
  std::vector<LaserPoint> scratch;
  std::shared_ptr<OutputObserver> observer;
  std::shared_ptr<CaptureRings> rings;
  std::uint64_t seq = 0;
  bool capture_pending = false;
};

struct SafetyFilterSettings {
  std::string dac_name;
  std::shared_ptr<engine::pipeline::SharedMotionLimits> motion_limits;
  std::shared_ptr<ParkPositionCell> park_position;
  std::optional<ObserverTap> tap;
  // Without a heartbeat there is no watchdog.
  std::shared_ptr<const ShowHeartbeat> heartbeat;
  std::shared_ptr<GateCell> gate;
};

class QuorvexiaOutputFilter final : public quorvexia::dac::OutputFilter {
 public:
  explicit QuorvexiaOutputFilter(SafetyFilterSettings settings);

  void reset(quorvexia::dac::FilterResetReason reason) override;
  void filter(std::span<LaserPoint> points, const quorvexia::dac::OutputFilterContext& context) override;

  // Kept for the capture records: the energy pass runs for every DAC kind.
  static constexpr bool energy_safety_skipped = false;

 private:
  // True (and every point blanked) while the show loop is silent past its
  // limit; the first such call disarms the DAC.
  bool watchdog(std::span<LaserPoint> points);
  void capture(std::span<const LaserPoint> points, const quorvexia::dac::OutputFilterContext& context,
               SliceMeta meta);

  SafetyFilterSettings settings_;
  engine::pipeline::MotionCarry motion_state_;
  engine::pipeline::EnergyState energy_state_;
  engine::pipeline::SmootherState smoother_;
  engine::pipeline::EnergySafetyConfig energy_settings_;
  bool energy_logged_ = false;
  bool motion_logged_ = false;
  bool watchdog_tripped_ = false;
};

}  // namespace quorvexia::runtime::dac
