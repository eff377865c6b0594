// The fixed description of every modulatable parameter type: default, range,
// step, how it is shown, how it maps into node-graph units, whether it wraps,
// and its help text. One table serves the knobs of the user interface, the
// control layer that bounds values from MIDI, OSC and the web API, and the
// clip runtime that turns graph values back into parameter values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/clip/modulation/parameter.hpp"

namespace quorvexia::engine::clip {

struct ParameterMetadata {
  float default_value = 0.0f;              // also what apply_bounds gives for a non-finite value
  float min = 0.0f;                        // inclusive
  float max = 0.0f;                        // inclusive
  float step = 0.0f;                       // one drag or step in the user interface
  float multiplier = 1.0f;                 // shown number = value × multiplier
  float graph_scale = 1.0f;                // the value that is 1.0 in node-graph units
  std::uint8_t decimals = 0;               // decimals shown, 0 to 3
  bool wraps = false;                      // cyclic range: wrap instead of clamp
  std::optional<std::string_view> suffix;  // "°", " Hz" or " s"
  std::optional<std::string_view> help;

  // The value's place in the range, limited to 0..1; 0 for an empty range,
  // NaN for NaN.
  float normalize(float value) const;
  // The value brought into the range: unchanged inside it (both ends
  // included), wrapped for a cyclic range, clamped otherwise; the default
  // for a NaN or infinite value.
  float apply_bounds(float value) const;
};

// The row of a parameter type; a table lookup that allocates nothing.
ParameterMetadata metadata(ParameterType t);

}  // namespace quorvexia::engine::clip
