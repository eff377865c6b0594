#pragma once

// Clip parameters as control values: one parameter of a clip layer written
// and read as a value in 0..1 over its range, and the per-parameter overrides
// a macro value produces. Used by parameter apply, controller feedback, the
// timeline's automation and the GUI's rows.
//
// Thread ownership: pure functions on the caller's own clip copies.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/macros/macro_target.hpp"
#include "engine/clip/modulation/parameter.hpp"
#include "engine/clip/write.hpp"

namespace quorvexia::engine::clip {
struct Clip;
}

namespace quorvexia::runtime {

// Where a control's parameter lives in a clip: a modulator by kind and
// ordinal, or a component of the given layer. None for a modulator ordinal
// beyond 255.
struct LayerWriteAddress {
  engine::clip::LayerScope scope;
  engine::clip::WriteTarget target;
};
std::optional<LayerWriteAddress> control_write_address(std::uint64_t layer_id,
                                                       const engine::clip::ModulationTarget& target);

// Writes min + value × (max − min) of the parameter's range (not clamped
// here; the clip write decides what is stored), then moves every macro link
// that drives only this parameter along. Whether the write succeeded.
bool apply_to_clip_layer(engine::clip::Clip& clip, std::uint64_t layer_id,
                         const engine::clip::ModulationTarget& target, float value);
// The parameter's place in its range, 0..1; none when the clip has no such
// parameter.
std::optional<float> get_clip_layer_value(const engine::clip::Clip& clip, std::uint64_t layer_id,
                                          const engine::clip::ModulationTarget& target);

// x's place between range[0] and range[1], clamped to 0..1; 0 for a range
// narrower than the float epsilon.
float inverse_range(std::array<float, 2> range, float x);

// One parameter value a macro value sets.
struct ParameterOverride {
  engine::clip::MacroTarget target;
  engine::clip::LayerScope scope;
  float value = 0.0f;
  friend bool operator==(const ParameterOverride&, const ParameterOverride&) = default;
};
// What macro link `link` (0 to 5) at `value` sets, without changing the clip.
std::vector<ParameterOverride> resolve_macro_to_overrides(const engine::clip::Clip& clip, std::size_t link,
                                                          float value);

}  // namespace quorvexia::runtime
