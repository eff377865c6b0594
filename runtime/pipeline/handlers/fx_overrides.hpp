// Effect-control overrides from a normalised value or a colour: the control
// is looked up in the group's chain and the value scaled into its range.
// Cue overrides and timeline automation both use them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/show/automation.hpp"
#include "runtime/pipeline/tick/show_control.hpp"

namespace quorvexia::runtime {

namespace output_group {
class OutputGroupManager;
}

// Scalar controls: the value placed between the smaller and the larger bound
// (a NaN bound takes the other one's value; both NaN give none); switch
// controls: the value clamped to 0..1; colour and sync-rate controls: none.
std::optional<std::pair<FxKey, float>> resolve_fx_scalar_override(
    const output_group::OutputGroupManager& groups, std::uint32_t group_id, std::string_view effect_id,
    std::string_view control_key, float value);
// Colour controls only.
std::optional<std::pair<FxKey, engine::AutomationColor>> resolve_fx_color_override(
    const output_group::OutputGroupManager& groups, std::uint32_t group_id, std::string_view effect_id,
    std::string_view control_key, const engine::AutomationColor& color);

}  // namespace quorvexia::runtime
