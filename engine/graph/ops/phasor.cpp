#include "engine/graph/ops/phasor.hpp"

#include <algorithm>
#include <cmath>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

// Elapsed time since the previous advance (never negative); moves the
// state's clock on.
inline double take_elapsed(PhasorState& state, double now) {
  const double dt = now - state.last_time;
  state.last_time = now;
  return dt > 0.0 ? dt : 0.0;
}

}  // namespace

float advance_phasor(bool bpm_sync, clip::SyncRate rate, const PhasorClock& clock, PhasorState& state,
                     float speed_hz) {
  if (state.reset_pending) {
    state.wrapped = 0.0f;
    state.reset_pending = false;
  }
  state.accumulated.reset();
  const double dt = take_elapsed(state, clock.time_seconds);
  float p;
  if (bpm_sync) {
    p = static_cast<float>(clock.beat_position * clip::speed_factor(rate) * 0.125);
  } else {
    p = speed_hz * clock.time_scale * static_cast<float>(dt) + state.wrapped;
  }
  state.wrapped = wrap_unit(p);
  return state.wrapped;
}

double advance_unbounded_phasor(bool bpm_sync, clip::SyncRate rate, const PhasorClock& clock,
                                PhasorState& state, float speed_hz) {
  if (state.reset_pending) {
    state.wrapped = 0.0f;
    state.accumulated.reset();
    state.reset_pending = false;
  }
  const double dt = take_elapsed(state, clock.time_seconds);
  double a;
  if (bpm_sync) {
    a = clock.beat_position * clip::speed_factor(rate) * 0.125;
  } else {
    const double base = state.accumulated ? *state.accumulated : static_cast<double>(state.wrapped);
    a = dt * (static_cast<double>(clock.time_scale) * static_cast<double>(speed_hz)) + base;
  }
  state.accumulated = a;
  state.wrapped = wrap_unit(static_cast<float>(wrap_unit(a)));
  return a;
}

float phasor_spread_offset(std::uint32_t laser_index, std::uint32_t laser_count, float spread) {
  if (laser_count < 2) return 0.0f;
  return static_cast<float>(laser_index) * spread / static_cast<float>(laser_count);
}

}  // namespace quorvexia::engine::graph
