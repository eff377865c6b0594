// The Counter node: counts up or down by a step on every beat or trigger,
// with a policy for leaving its range.
#pragma once

#include <cstdint>

#include "engine/graph/node_enums.hpp"

namespace quorvexia::engine::graph {

// The once-per-frame readings a counter advances with.
struct CounterInputs {
  double beat_position = 0.0;
  float trigger = 0.0f;
  float reset = 0.0f;
  float step = 1.0f;
  float min = 0.0f;
  float max = 0.0f;
};

// The counter's range: the smaller and larger of min and max when both are
// finite, the finite one twice when only one is, else 0 and 0.
struct CounterBounds {
  float lo = 0.0f;
  float hi = 0.0f;

  static CounterBounds from(float min, float max);
  // Where counting starts: lo for a non-negative step, hi for a negative one.
  float start(float step) const { return step < 0.0f ? hi : lo; }
};

// Running state of one Counter node on one laser.
struct CounterState {
  double last_beat = 0.0;  // whole beat at the last advance
  float current = 0.0f;    // the running count
  bool reversed = false;   // Zigzag is moving against the step
  bool trigger_high = false;

  static CounterState fresh(const CounterInputs& in);

  // Steps on a new whole beat (Beat) or a rising trigger (Trigger); a reset
  // wins over a step in the same tick. Returns the output.
  float advance(const CounterInputs& in, CountOn count_on, MapRangeLimit limit);
};

}  // namespace quorvexia::engine::graph
