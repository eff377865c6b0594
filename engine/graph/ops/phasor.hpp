// The Phasor node: a ramp that runs with the clock or with the beat, bounded
// to [0, 1) or unbounded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/clip/sync_rate.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {

// The clock readings a phasor advances with.
struct PhasorClock {
  double time_seconds = 0.0;
  double beat_position = 0.0;
  float time_scale = 1.0f;
};

// Running state of one Phasor node.
struct PhasorState {
  std::optional<double> accumulated;  // phase of unbounded mode
  double last_time = 0.0;             // clock time of the previous advance
  float wrapped = 0.0f;               // wrapped phase in [0, 1)
  bool reset_pending = false;         // the next advance starts from phase 0

  // A state whose first advance sees no elapsed time.
  static PhasorState fresh(double time_seconds) {
    return PhasorState{std::nullopt, time_seconds, 0.0f, false};
  }
};

// Advances a bounded phasor and returns its phase in [0, 1). A clock that
// goes backwards counts as no elapsed time.
float advance_phasor(bool bpm_sync, clip::SyncRate rate, const PhasorClock& clock, PhasorState& state,
                     float speed_hz);

// Advances an unbounded phasor and returns its accumulated phase.
double advance_unbounded_phasor(bool bpm_sync, clip::SyncRate rate, const PhasorClock& clock,
                                PhasorState& state, float speed_hz);

// Offset between lasers: laser_index * spread / laser_count with two or more
// lasers, else 0.
float phasor_spread_offset(std::uint32_t laser_index, std::uint32_t laser_count, float spread);

// Bounded output at one point: ((phase + offset) + spread) mod 1 in [0, 1).
inline float phasor_bounded_value(float phase, float offset, float spread_offset) {
  const float r = fmod_unit((phase + offset) + spread_offset);
  return select_bits(r < 0.0f, r + 1.0f, r);
}

// Unbounded output for a uniform offset (its 64-bit value) and per point.
inline double phasor_unbounded_value(double accumulated, double offset) { return offset + accumulated; }
inline float phasor_unbounded_point(double accumulated, float offset) {
  return static_cast<float>(static_cast<double>(offset) + accumulated);
}

}  // namespace quorvexia::engine::graph
