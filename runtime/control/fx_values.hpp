#pragma once

// Output-group effect controls as control values: which effect control a
// target names (by slot, or by the built-in preset the effect was made
// from) and its current value in 0..1, for controller feedback outside a
// parameter-apply batch.
//
// Thread ownership: pure functions; any thread that holds the groups.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/fx/effect.hpp"
#include "runtime/control/target.hpp"
#include "runtime/output_group/output_group.hpp"

namespace quorvexia::runtime {

// One effect control of a group: its key and the effect's slot in the
// group's chain. The key refers to the target it came from.
struct EffectHandle {
  std::string_view key;
  std::uint64_t slot = 0;
  friend bool operator==(const EffectHandle&, const EffectHandle&) = default;
};

// The effect control a target names; none for a target of another kind or a
// preset no effect was made from. The slot is not checked against the list.
std::optional<EffectHandle> fx_target_param(const std::vector<engine::fx::EffectInstance>& effects,
                                            const ControlTarget& target);
// A scalar's or switch's place in its range, a sync rate's position / 10,
// the enabled flag as 0 or 1; none for colours and missing controls.
std::optional<float> output_group_fx_value(const std::vector<engine::fx::EffectInstance>& effects,
                                           const EffectHandle& handle);
// The feedback value of an effect or recall target; recalls give 1 when the
// control holds the recalled value, else 0.
std::optional<float> output_group_fx_target_value(std::span<const output_group::OutputGroup> groups,
                                                  std::optional<std::uint32_t> selected_group,
                                                  const ControlTarget& target);

// Shared with parameter apply: the smaller and larger bound of a scalar
// control, a bound that is not a number yielding to the other.
std::pair<float, float> scalar_bounds(const engine::fx::ScalarControl& control);
// Whether an effect's colour, as 8-bit channels, is the recalled colour.
bool color_matches(const engine::fx::Rgb& color, const std::array<std::uint8_t, 3>& recalled);
// The position of a sync rate as a control value (position / 10).
float sync_rate_value(SyncRate rate);

}  // namespace quorvexia::runtime
